// One --listen address: HOST:PORT, an IPv6 literal in brackets ([::1]:8125).
#ifndef ZENTREL_STATSD_LISTEN_ADDRESS_H
#define ZENTREL_STATSD_LISTEN_ADDRESS_H

#include <optional>
#include <string>
#include <sys/socket.h>

namespace tools::statsd {

class ListenAddress {
public:
    // The address, or nothing with a one-line reason in `error`. Host names
    // are looked up; the first address found is taken.
    static std::optional<ListenAddress> Parse(const std::string& text, std::string* error);

    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&fAddress); }
    socklen_t Length() const { return fLength; }
    int Family() const { return fAddress.ss_family; }
    int Port() const;
    bool IsLoopback() const;
    // The same address with another port (what port 0 was bound to).
    ListenAddress WithPort(int port) const;
    // Numeric, as HOST:PORT or [HOST]:PORT.
    std::string ToString() const;

private:
    sockaddr_storage fAddress{};
    socklen_t fLength = 0;
};

} // namespace tools::statsd

#endif
