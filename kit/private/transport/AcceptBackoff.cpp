/*
 * Keeps a doubling pause between failed accepts; a pause of zero also means that no failure is
 * outstanding.
 */
#include "kit/private/transport/AcceptBackoff.h"

#include <algorithm>
#include <cerrno>

namespace kit {

namespace {

const bigtime_t kFirstPause = 50000;
const bigtime_t kLongestPause = 1000000;

} // namespace

bool AcceptBackoff::IsShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

bool AcceptBackoff::Failed(bigtime_t now)
{
    const bool first = fPause == 0;
    // Successive failures give 50, 100, 200, 400, 800, then 1000 ms.
    fPause = first ? kFirstPause : std::min(fPause * 2, kLongestPause);
    fResumeAt = now + fPause;
    return first;
}

void AcceptBackoff::Succeeded()
{
    fPause = 0;
    fResumeAt = 0;
}

} // namespace kit
