/*
 * Sets and composes thread names.
 */
#include "kit/private/thread/ThreadName.h"

#include <cerrno>
#include <pthread.h>

namespace kit {

namespace {

// Linux allows 16 bytes with the NUL and refuses a longer name instead of cutting it.
const size_t kMaxThreadName = 15;

} // namespace

void NameThisThread(const std::string& name)
{
    pthread_setname_np(pthread_self(), name.substr(0, kMaxThreadName).c_str());
}

std::string ProgramThreadName(const char* role)
{
    return std::string(program_invocation_short_name) + "-" + role;
}

} // namespace kit
