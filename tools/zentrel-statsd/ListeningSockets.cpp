/*
 * Opens a TCP and a UDP socket on one port for each address. OpenOne runs TryBind, which binds TCP
 * first and then UDP to the port TCP got, and starts over when a free port was asked for and the
 * pair clashed. Only complete pairs enter fEndpoints, whose descriptors this object owns until its
 * destructor closes them.
 */
#include "ListeningSockets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <unistd.h>

namespace tools::statsd {

namespace {

// With port 0 the TCP socket picks a port that UDP may have in use already:
// then both try again.
constexpr int kFreePortTries = 20;

void CloseEndpoint(ListeningSockets::Endpoint* endpoint)
{
    // Takes a half-open endpoint too: -1 marks a socket that was not opened, and is set again
    // after closing so that no descriptor is closed twice.
    for (int* fd : {&endpoint->udp, &endpoint->tcp}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

// The port that the kernel gave a socket bound to `address`.
int BoundPort(int fd, const ListenAddress& address)
{
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    const uint16_t port = address.Family() == AF_INET
                              ? reinterpret_cast<sockaddr_in*>(&bound)->sin_port
                              : reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port;
    return ntohs(port);
}

} // namespace

ListeningSockets::~ListeningSockets()
{
    for (Endpoint& endpoint : fEndpoints)
        CloseEndpoint(&endpoint);
}

bool ListeningSockets::Open(const std::vector<ListenAddress>& addresses, std::string* error)
{
    // Stops at the first failure. Endpoints opened before it stay in fEndpoints and are closed by
    // the destructor.
    for (const ListenAddress& address : addresses)
        if (!OpenOne(address, error))
            return false;
    return true;
}

bool ListeningSockets::OpenOne(const ListenAddress& address, std::string* error)
{
    int failure = 0;
    for (int tries = 0; tries < kFreePortTries; tries++) {
        Endpoint endpoint{address, -1, -1};
        if (TryBind(address, &endpoint, &failure)) {
            SizeReceiveBuffer(endpoint.udp);
            // Endpoint has no destructor, so copying it just hands the descriptors over to
            // fEndpoints.
            fEndpoints.push_back(endpoint);
            return true;
        }
        CloseEndpoint(&endpoint);
        // Only a port the kernel picked can differ next time; a fixed port in use, or any other
        // error, would fail again.
        if (failure != EADDRINUSE || address.Port() != 0)
            break;
    }
    *error = "cannot listen on " + address.ToString() + ": " + std::strerror(failure);
    return false;
}

bool ListeningSockets::TryBind(const ListenAddress& address, Endpoint* endpoint, int* failure)
{
    // With port 0, TCP may be given 40001, and UDP is then bound to 40001 as well. If that is
    // taken for UDP, the failure is EADDRINUSE and OpenOne closes both before the next try.
    endpoint->tcp = Bound(SOCK_STREAM, address, failure);
    if (endpoint->tcp < 0)
        return false;
    if (listen(endpoint->tcp, SOMAXCONN) != 0) {
        *failure = errno;
        return false;
    }
    // Reads back the real port, so the stored address never keeps port 0 once bound.
    endpoint->address = address.WithPort(BoundPort(endpoint->tcp, address));
    endpoint->udp = Bound(SOCK_DGRAM, endpoint->address, failure);
    return endpoint->udp >= 0;
}

int ListeningSockets::Bound(int type, const ListenAddress& address, int* failure)
{
    const int fd = socket(address.Family(), type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *failure = errno;
        return -1;
    }
    // SO_REUSEADDR is for TCP alone, where it allows a restart while old connections are in
    // TIME_WAIT. On Linux it would let UDP sockets that set it share a port, hiding a clash.
    const int on = 1;
    if (type == SOCK_STREAM)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // [::] then means IPv6 only, and 0.0.0.0 can be bound beside it.
    if (address.Family() == AF_INET6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (bind(fd, address.Address(), address.Length()) != 0) {
        *failure = errno;
        // errno is saved first, as close may change it.
        close(fd);
        return -1;
    }
    return fd;
}

// Past net.core.rmem_max only with CAP_NET_ADMIN; otherwise as much as it allows.
void ListeningSockets::SizeReceiveBuffer(int udp)
{
    const int wanted = kReceiveBufferBytes;
    if (setsockopt(udp, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0)
        setsockopt(udp, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    int granted = 0;
    socklen_t length = sizeof granted;
    // The kernel may grant another size than asked, so it is read back; Linux reports double the
    // value set, counting its own bookkeeping.
    getsockopt(udp, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    // 0 means that no socket was sized yet; without that case the minimum would stay at 0.
    fReceiveBuffer = fReceiveBuffer == 0 ? granted : std::min(fReceiveBuffer, granted);
}

} // namespace tools::statsd
