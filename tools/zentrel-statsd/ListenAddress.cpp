/*
 * Turns the text of a listen address into a socket address and answers questions about it. Parse
 * splits host from port, resolves the host and copies the first result into fAddress. The other
 * methods read that storage as IPv4 or IPv6 according to its family, so they are meant for an
 * address that Parse has filled.
 */
#include "ListenAddress.h"

#include "WholeNumber.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace tools::statsd {

namespace {

// Digits alone, no sign.
bool ParsePort(const std::string& text, std::string* port)
{
    long number = 0;
    if (text.find_first_not_of("0123456789") != std::string::npos ||
        !ParseWhole(text, 0, 65535, &number))
        return false;
    *port = std::to_string(number);
    return true;
}

// Splits HOST:PORT and [HOST]:PORT.
bool Split(const std::string& text, std::string* host, std::string* port)
{
    if (!text.empty() && text[0] == '[') {
        // In "[::1]:8125" close is 4 and the colon must be at 5; the host is the 3 bytes from 1,
        // and the port starts at 6.
        const size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        *host = text.substr(1, close - 1);
        return !host->empty() && ParsePort(text.substr(close + 2), port);
    }
    const size_t colon = text.rfind(':');
    // The last colon must also be the first. A bare "::1" is refused here, since its colons would
    // leave the port ambiguous, and so is ":8125", which has no host.
    if (colon == std::string::npos || colon == 0 || text.find(':') != colon)
        return false;
    *host = text.substr(0, colon);
    return ParsePort(text.substr(colon + 1), port);
}

} // namespace

std::optional<ListenAddress> ListenAddress::Parse(const std::string& text, std::string* error)
{
    std::string host, port;
    if (!Split(text, &host, &port)) {
        *error = "--listen takes HOST:PORT or [IPV6]:PORT, not '" + text + "'";
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing an address once per type. The address
    // itself serves TCP as well.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (result != 0 || found == nullptr) {
        *error = "cannot resolve '" + host + "': " + gai_strerror(result);
        return std::nullopt;
    }
    ListenAddress address;
    // The result list owns ai_addr, so the bytes are copied before freeaddrinfo. sockaddr_storage
    // has room for an address of either family.
    std::memcpy(&address.fAddress, found->ai_addr, found->ai_addrlen);
    address.fLength = found->ai_addrlen;
    freeaddrinfo(found);
    return address;
}

int ListenAddress::Port() const
{
    // Ports are kept in network byte order, hence ntohs here and htons in WithPort.
    return Family() == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in*>(&fAddress)->sin_port)
                               : ntohs(reinterpret_cast<const sockaddr_in6*>(&fAddress)->sin6_port);
}

bool ListenAddress::IsLoopback() const
{
    if (Family() == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&fAddress);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&fAddress);
    if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
        return in6->sin6_addr.s6_addr[12] == 127;
    return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
}

ListenAddress ListenAddress::WithPort(int port) const
{
    ListenAddress other = *this;
    if (Family() == AF_INET)
        reinterpret_cast<sockaddr_in*>(&other.fAddress)->sin_port = htons(uint16_t(port));
    else
        reinterpret_cast<sockaddr_in6*>(&other.fAddress)->sin6_port = htons(uint16_t(port));
    return other;
}

std::string ListenAddress::ToString() const
{
    // Preset so that there is text to return if getnameinfo fails.
    char host[NI_MAXHOST] = "?";
    char port[NI_MAXSERV] = "?";
    // The numeric flags avoid a name look-up.
    getnameinfo(Address(), fLength, host, sizeof host, port, sizeof port,
                NI_NUMERICHOST | NI_NUMERICSERV);
    return Family() == AF_INET6 ? "[" + std::string(host) + "]:" + port
                                : std::string(host) + ":" + port;
}

} // namespace tools::statsd
