// A set of descriptors the kernel watches between waits (epoll): a wait
// costs the same however many are watched, and nothing is registered again
// for each wait, which a wake-up for every message makes count.
#ifndef KIT_PRIVATE_TRANSPORT_EVENT_POLLER_H
#define KIT_PRIVATE_TRANSPORT_EVENT_POLLER_H

#include <array>
#include <cstdint>
#include <span>
#include <sys/epoll.h>

namespace kit {

class EventPoller {
public:
    EventPoller();
    EventPoller(const EventPoller&) = delete;
    EventPoller& operator=(const EventPoller&) = delete;
    ~EventPoller();

    // False when the kernel gave no epoll instance (errno says why).
    bool IsOpen() const { return fFd >= 0; }
    // Watches `fd` for `events` (hang-ups and errors always), reported with
    // `tag`; false, with errno set, when the kernel refuses.
    bool Watch(int fd, uint64_t tag, uint32_t events);
    bool Change(int fd, uint64_t tag, uint32_t events);
    // Before `fd` is closed: another process may share its file.
    void Forget(int fd);
    // Waits up to `timeoutMs` (-1: no limit) for watched descriptors to be
    // ready; what is ready, valid until the next wait.
    std::span<const epoll_event> Wait(int timeoutMs);

private:
    bool Control(int operation, int fd, uint64_t tag, uint32_t events);

    int fFd;
    std::array<epoll_event, 64> fReady{};
};

} // namespace kit

#endif
