/*
 * Asks the kernel once per thread and caches the answer.
 */
#include "kit/private/looper/ThreadId.h"

#include <unistd.h>

namespace kit {

thread_id CurrentThreadId()
{
    static thread_local const thread_id self = static_cast<thread_id>(gettid());
    return self;
}

} // namespace kit
