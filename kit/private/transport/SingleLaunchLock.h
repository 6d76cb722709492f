// The lock file beside an application's socket, held with flock() for the
// application's life. Whoever holds it owns the socket; the kernel drops the
// lock when its holder dies, so a crashed instance never blocks a new one.
#ifndef KIT_PRIVATE_TRANSPORT_SINGLE_LAUNCH_LOCK_H
#define KIT_PRIVATE_TRANSPORT_SINGLE_LAUNCH_LOCK_H

#include <SupportDefs.h>

#include <string>

namespace kit {

class SingleLaunchLock {
public:
    SingleLaunchLock() = default;
    SingleLaunchLock(const SingleLaunchLock&) = delete;
    SingleLaunchLock& operator=(const SingleLaunchLock&) = delete;
    ~SingleLaunchLock();

    // B_OK once held, B_ALREADY_RUNNING when another process holds it, or
    // another error with `reason` set.
    status_t Acquire(const std::string& path, std::string* reason);

private:
    int fFd = -1;
};

} // namespace kit

#endif
