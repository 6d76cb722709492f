/*
 * Fills the temporary file, and renames it only once writing, flushing and closing have all
 * succeeded.
 */
#include "kit/private/image/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kit {

bool AtomicFile::Write(const std::string& path, const std::string& content)
{
    // The same directory keeps the rename within one file system, where it replaces the target in
    // one step.
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < content.size()) {
        ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += size_t(written);
    }
    bool ok = done == content.size() && fsync(fd) == 0;
    // close stands first so that it runs even when writing failed.
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // unlink can change errno, which the caller is to read.
    int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}

} // namespace kit
