// The daemon's sockets: for every --listen address one UDP and one TCP
// socket on the same port, non-blocking. Port 0 takes one free port for both.
#ifndef ZENTREL_STATSD_LISTENING_SOCKETS_H
#define ZENTREL_STATSD_LISTENING_SOCKETS_H

#include "ListenAddress.h"

#include <string>
#include <vector>

namespace tools::statsd {

class ListeningSockets {
public:
    // Asked for every UDP socket, so that bursts wait in the kernel rather
    // than being dropped while a flush runs.
    static constexpr int kReceiveBufferBytes = 16 << 20;

    struct Endpoint {
        ListenAddress address; // with the port bound
        int udp = -1;
        int tcp = -1;
    };

    ListeningSockets() = default;
    ~ListeningSockets();
    ListeningSockets(const ListeningSockets&) = delete;
    ListeningSockets& operator=(const ListeningSockets&) = delete;

    // Binds every address; false with a one-line reason in `error`.
    bool Open(const std::vector<ListenAddress>& addresses, std::string* error);

    const std::vector<Endpoint>& Endpoints() const { return fEndpoints; }
    // The smallest receive buffer the kernel granted a UDP socket.
    int ReceiveBufferBytes() const { return fReceiveBuffer; }

private:
    bool OpenOne(const ListenAddress& address, std::string* error);
    bool TryBind(const ListenAddress& address, Endpoint* endpoint, int* failure);
    int Bound(int type, const ListenAddress& address, int* failure);
    void SizeReceiveBuffer(int udp);

    std::vector<Endpoint> fEndpoints;
    int fReceiveBuffer = 0;
};

} // namespace tools::statsd

#endif
