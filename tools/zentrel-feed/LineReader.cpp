#include "LineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace tools::feed {

namespace {

// What one read asks for: the size of a pipe's buffer several times over.
constexpr size_t kReadSize = size_t(256) * 1024;

} // namespace

LineReader::LineReader(int fd, size_t maxLine)
    : fFd(fd), fMaxLine(maxLine), fCapacity(maxLine + kReadSize), fBuffer(new char[fCapacity])
{
}

// Moves the unfinished line to the front, so that a whole read fits after it.
void LineReader::Compact()
{
    if (fStart == 0)
        return;
    std::memmove(fBuffer.get(), fBuffer.get() + fStart, fEnd - fStart);
    fEnd -= fStart;
    fStart = 0;
}

LineReader::Filled LineReader::Read(int timeoutMs, int stopFd)
{
    Compact();
    fReadFrom = fEnd;
    pollfd polled[2] = {{fFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int ready = poll(polled, stopFd >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? Filled::Data : Filled::Failed;
    if (ready == 0)
        return Filled::Timeout;
    if (stopFd >= 0 && polled[1].revents != 0)
        return Filled::Stopped;
    const ssize_t got = read(fFd, fBuffer.get() + fEnd, fCapacity - fEnd);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN ? Filled::Data : Filled::Failed;
    if (got == 0) {
        fEnded = true;
        return Filled::End;
    }
    fEnd += size_t(got);
    return Filled::Data;
}

LineReader::Got LineReader::Finish(std::string_view* line, size_t end, size_t next)
{
    const bool tooLong = fSkipping || end - fStart > fMaxLine;
    *line = tooLong ? std::string_view() : std::string_view(fBuffer.get() + fStart, end - fStart);
    fStart = next;
    fScanned = 0;
    fSkipping = false;
    fLineNumber++;
    return tooLong ? Got::TooLong : Got::Line;
}

// The end of the line that starts at `from`, or null; short lines, the
// usual ones, are cheaper to look through byte by byte than with a call.
const char* LineReader::FindNewline(const char* from, const char* end)
{
    constexpr ptrdiff_t kShortLine = 16;
    for (const char* stop = std::min(end, from + kShortLine); from < stop; from++) {
        if (*from == '\n')
            return from;
    }
    return static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
}

LineReader::Got LineReader::Next(std::string_view* line)
{
    const char* newline = FindNewline(fBuffer.get() + fStart + fScanned, fBuffer.get() + fEnd);
    if (newline != nullptr) {
        const size_t end = size_t(newline - fBuffer.get());
        return Finish(line, end, end + 1);
    }
    if (fEnded && (fEnd > fStart || fSkipping))
        return Finish(line, fEnd, fEnd);
    fScanned = fEnd - fStart;
    if (fScanned > fMaxLine) {
        // Too long already: its bytes go, the rest of it is skipped as it comes.
        fSkipping = true;
        fStart = fEnd;
        fScanned = 0;
    }
    return Got::Nothing;
}

} // namespace tools::feed
