// Reads one input in large pieces and hands out its lines, without their
// '\n'; the last line needs none. A line longer than the limit is skipped as
// it comes, never held: at most the limit plus one read is ever buffered.
#ifndef ZENTREL_FEED_LINE_READER_H
#define ZENTREL_FEED_LINE_READER_H

#include <SupportDefs.h>

#include <memory>
#include <string_view>

namespace tools::feed {

class LineReader {
public:
    enum class Filled {
        Data,    // LastRead() holds new input (maybe none, after a signal)
        End,     // the input has ended
        Timeout, // nothing came in time
        Stopped, // `stopFd` became readable
        Failed,  // reading failed; errno says why
    };
    enum class Got {
        Line,    // a line
        TooLong, // a line above the limit went by, skipped
        Nothing, // no complete line is buffered
    };

    LineReader(int fd, size_t maxLine);

    // Waits up to `timeoutMs` (-1: without limit) for input, or for `stopFd`
    // (when not -1), then reads what is there.
    Filled Read(int timeoutMs, int stopFd);
    // The bytes of the last Read, valid until the next one.
    std::string_view LastRead() const { return {fBuffer.get() + fReadFrom, fEnd - fReadFrom}; }
    // The next buffered line; valid until the next Read, which comes only
    // once this gave Nothing.
    Got Next(std::string_view* line);
    // The 1-based number of the line that Next gave last.
    int64 LineNumber() const { return fLineNumber; }

private:
    static const char* FindNewline(const char* from, const char* end);
    void Compact();
    Got Finish(std::string_view* line, size_t end, size_t next);

    const int fFd;
    const size_t fMaxLine;
    const size_t fCapacity;
    std::unique_ptr<char[]> fBuffer;
    size_t fStart = 0;      // the first byte not handed out
    size_t fScanned = 0;    // bytes from fStart known to hold no '\n'
    size_t fEnd = 0;        // the end of what was read
    size_t fReadFrom = 0;   // where the last Read's bytes start
    bool fSkipping = false; // inside a line above the limit; its bytes are dropped
    bool fEnded = false;
    int64 fLineNumber = 0;
};

} // namespace tools::feed

#endif
