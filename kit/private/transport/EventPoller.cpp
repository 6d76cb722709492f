/*
 * Wraps one epoll descriptor, owned from construction to destruction; registrations go through
 * Control, and Wait fills a buffer that the object reuses.
 */
#include "kit/private/transport/EventPoller.h"

#include <unistd.h>

namespace kit {

EventPoller::EventPoller() : fFd(epoll_create1(EPOLL_CLOEXEC)) {}

EventPoller::~EventPoller()
{
    if (fFd >= 0)
        close(fFd);
}

bool EventPoller::Watch(int fd, uint64_t tag, uint32_t events)
{
    return Control(EPOLL_CTL_ADD, fd, tag, events);
}

// Replaces both the tag and the events, so pass the tag again even if it stays the same.
bool EventPoller::Change(int fd, uint64_t tag, uint32_t events)
{
    return Control(EPOLL_CTL_MOD, fd, tag, events);
}

void EventPoller::Forget(int fd)
{
    epoll_ctl(fFd, EPOLL_CTL_DEL, fd, nullptr);
}

bool EventPoller::Control(int operation, int fd, uint64_t tag, uint32_t events)
{
    epoll_event event{};
    event.events = events;
    event.data.u64 = tag;
    return epoll_ctl(fFd, operation, fd, &event) == 0;
}

std::span<const epoll_event> EventPoller::Wait(int timeoutMs)
{
    const int count = epoll_wait(fFd, fReady.data(), int(fReady.size()), timeoutMs);
    // A timeout, a signal or an error yields an empty span.
    return {fReady.data(), count > 0 ? size_t(count) : 0};
}

} // namespace kit
