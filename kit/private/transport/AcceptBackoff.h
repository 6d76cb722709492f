// When accepting clients fails for want of resources (descriptors, kernel
// memory), the listening socket stays readable: polling it again at once
// would spin. AcceptBackoff pauses accepting, for 50 ms after the first
// failure and twice as long after each further one up to a second, and says
// when the failure is to be logged: once, until accepting works again.
#ifndef KIT_PRIVATE_TRANSPORT_ACCEPT_BACKOFF_H
#define KIT_PRIVATE_TRANSPORT_ACCEPT_BACKOFF_H

#include <SupportDefs.h>

namespace kit {

class AcceptBackoff {
public:
    // Whether `error` (an errno of accept) is a want of resources.
    static bool IsShortage(int error);

    // A shortage at `now`; true when it is the first since accepting last
    // worked, the one to log.
    bool Failed(bigtime_t now);
    void Succeeded();

    bool IsPaused(bigtime_t now) const { return now < fResumeAt; }
    // When accepting resumes (0 when it is not paused).
    bigtime_t ResumeAt() const { return fResumeAt; }

private:
    bigtime_t fPause = 0;
    bigtime_t fResumeAt = 0;
};

} // namespace kit

#endif
