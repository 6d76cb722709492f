/*
 * Writes and reads whole files through raw descriptors, retrying reads and writes that a signal
 * interrupts. Replace builds on WriteNew: the old file keeps its name until rename puts the
 * flushed new one in its place.
 */
#include "WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& content)
{
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a failure, or the loop could spin forever.
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

} // namespace

bool WholeFile::WriteNew(const std::string& path, const std::string& content, mode_t mode)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool written = WriteAll(fd, content) && fsync(fd) == 0;
    // close may overwrite errno, so the first failure's value is kept; a close error is reported
    // only when all before it succeeded.
    int saved = errno;
    if (close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    errno = saved;
    return written;
}

bool WholeFile::Replace(const std::string& path, const std::string& content, mode_t mode)
{
    // One left by an earlier process of the same number is stale.
    const std::string temporary = path + ".tmp." + std::to_string(getpid());
    // WriteNew opens with O_EXCL and would fail on a leftover.
    unlink(temporary.c_str());
    if (WriteNew(temporary, content, mode) && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // A failed WriteNew can leave its file behind, and removing it may change errno.
    const int saved = errno;
    unlink(temporary.c_str());
    errno = saved;
    return false;
}

bool WholeFile::Read(int fd, size_t most, std::string* text)
{
    text->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // Checked before appending, so text never exceeds most; exactly most bytes still pass.
        if (text->size() + size_t(n) > most) {
            errno = 0;
            return false;
        }
        text->append(buffer, size_t(n));
    }
}
