// The least that the fed pipeline's wake-ups cost on this machine: the
// same pattern with no work in it. A writer puts a line into a pipe every
// 10 ms; a reader waits for it (poll, then read) and sends 200 bytes on a
// Unix socket for every third line, as zentrel-feed sends a batch; a
// receiver waits on the socket (epoll) and reads, as the viewer's
// application thread does. On a virtual machine a wake-up alone can cost
// tens of microseconds, and this shows how much of a figure that is.
#ifndef ZENTREL_BENCH_WAKE_FLOOR_H
#define ZENTREL_BENCH_WAKE_FLOOR_H

#include <chrono>
#include <fstream>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

struct WakeFloor {
    double reader = 0;   // % of a core
    double receiver = 0; // % of a core
};

namespace wake_floor {

// On-CPU seconds of the calling thread, to the nanosecond.
inline double ThreadSeconds()
{
    long long nanoseconds = 0;
    std::ifstream("/proc/thread-self/schedstat") >> nanoseconds;
    return double(nanoseconds) / 1e9;
}

inline void Read(int input, int output, double* seconds)
{
    char bytes[4096];
    const char batch[200] = {};
    for (int line = 1;; line++) {
        pollfd waiting{input, POLLIN, 0};
        poll(&waiting, 1, 30);
        if (read(input, bytes, sizeof bytes) <= 0)
            break;
        if (line % 3 == 0 && send(output, batch, sizeof batch, MSG_NOSIGNAL) < 0)
            break;
    }
    *seconds = ThreadSeconds();
}

inline void Receive(int input, double* seconds)
{
    const int poller = epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    epoll_ctl(poller, EPOLL_CTL_ADD, input, &event);
    char bytes[65536];
    for (epoll_event ready{}; epoll_wait(poller, &ready, 1, -1) >= 0;) {
        if (read(input, bytes, sizeof bytes) <= 0)
            break;
    }
    close(poller);
    *seconds = ThreadSeconds();
}

} // namespace wake_floor

// Runs the pattern for `seconds`; zeros when its pipe or socket cannot be made.
inline WakeFloor MeasureWakeFloor(int seconds)
{
    int lines[2], batches[2];
    if (pipe(lines) != 0)
        return {};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, batches) != 0) {
        close(lines[0]);
        close(lines[1]);
        return {};
    }
    double reader = 0, receiver = 0;
    std::thread reading(wake_floor::Read, lines[0], batches[0], &reader);
    std::thread receiving(wake_floor::Receive, batches[1], &receiver);
    const char line[] = "user=1 system=2 idle=97\n";
    auto next = std::chrono::steady_clock::now();
    for (int count = 0; count < seconds * 100; count++) {
        if (write(lines[1], line, sizeof line - 1) < 0)
            break;
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    close(lines[1]);
    reading.join();
    shutdown(batches[0], SHUT_WR);
    receiving.join();
    for (int fd : {lines[0], batches[0], batches[1]})
        close(fd);
    return {reader * 100 / seconds, receiver * 100 / seconds};
}

#endif
