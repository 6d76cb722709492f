/*
 * Holds an exclusive flock() through an open descriptor; closing it in the destructor releases the
 * lock, while the file itself stays.
 */
#include "kit/private/transport/SingleLaunchLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kit {

SingleLaunchLock::~SingleLaunchLock()
{
    if (fFd >= 0)
        close(fFd);
}

status_t SingleLaunchLock::Acquire(const std::string& path, std::string* reason)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *reason = path + ": " + std::strerror(errno);
        return B_PERMISSION_DENIED;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting for its holder to quit.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may change errno.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return B_ALREADY_RUNNING;
        *reason = path + ": " + std::strerror(error);
        return B_ERROR;
    }
    fFd = fd;
    return B_OK;
}

} // namespace kit
