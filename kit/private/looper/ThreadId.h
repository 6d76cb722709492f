// The kit's thread numbers: the kernel's thread ids, so that they match what
// debuggers and /proc show.
#ifndef KIT_PRIVATE_LOOPER_THREAD_ID_H
#define KIT_PRIVATE_LOOPER_THREAD_ID_H

#include <SupportDefs.h>

namespace kit {

// The calling thread's id; never 0.
thread_id CurrentThreadId();

} // namespace kit

#endif
