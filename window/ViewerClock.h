// ViewerClock: the time the viewer gives what arrives, in milliseconds since
// the epoch. It is the system's time when the process first asks, carried on
// by a clock that never steps, so that setting the system's clock never
// makes samples go back. Tests set a time of their own.
#ifndef ZENTREL_VIEWER_CLOCK_H
#define ZENTREL_VIEWER_CLOCK_H

#include <SupportDefs.h>

class ViewerClock {
public:
    static int64 Now();
    // From now on Now() gives `now`; 0 goes back to the real clock.
    static void Set(int64 now);
};

#endif
