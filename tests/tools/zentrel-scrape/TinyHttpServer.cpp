#include "TinyHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 20;

// Loopback requests of this test and of the programs it starts never go to
// a proxy named in the environment.
void KeepOffProxies()
{
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
}

// A socket bound to a free port on 127.0.0.1, listening when `backlog` is
// not 0; -1 when that fails.
int BindOnLoopback(int* port, int backlog = 64)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (backlog != 0 && listen(fd, backlog) != 0) ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

bool Readable(int fd, const std::atomic<bool>& stopping)
{
    pollfd entry = {fd, POLLIN, 0};
    while (!stopping) {
        const int ready = poll(&entry, 1, kPollMs);
        if (ready != 0)
            return ready > 0;
    }
    return false;
}

// The path of the request line, once the whole head has come.
std::string ReadRequestPath(int fd, const std::atomic<bool>& stopping)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        if (!Readable(fd, stopping))
            return {};
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return {};
        head.append(buffer, static_cast<size_t>(got));
    }
    const size_t start = head.find(' ');
    const size_t end = head.find(' ', start + 1);
    return start == std::string::npos ? std::string() : head.substr(start + 1, end - start - 1);
}

} // namespace

int FreeLoopbackPort()
{
    KeepOffProxies();
    int port = 0;
    const int fd = BindOnLoopback(&port);
    if (fd >= 0)
        close(fd);
    return port;
}

RefusingPort::RefusingPort()
{
    KeepOffProxies();
    fSocket = BindOnLoopback(&fPort, 0);
}

RefusingPort::~RefusingPort()
{
    if (fSocket >= 0)
        close(fSocket);
}

TinyHttpServer::TinyHttpServer(Handler handler) : fHandler(std::move(handler))
{
    KeepOffProxies();
    fListener = BindOnLoopback(&fPort);
    if (fListener >= 0)
        fAcceptor = std::thread([this] { Accept(); });
}

TinyHttpServer::~TinyHttpServer()
{
    fStopping = true;
    if (fAcceptor.joinable())
        fAcceptor.join();
    for (std::thread& connection : fConnections)
        connection.join();
    if (fListener >= 0)
        close(fListener);
}

std::string TinyHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(fPort) + path;
}

void TinyHttpServer::Accept()
{
    while (Readable(fListener, fStopping)) {
        const int fd = accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> hold(fLock);
        fConnections.emplace_back([this, fd] {
            const std::string path = ReadRequestPath(fd, fStopping);
            if (!path.empty())
                fHandler(fd, path, fStopping);
            close(fd);
        });
    }
}

bool TinyHttpServer::SendAll(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += static_cast<size_t>(wrote);
    }
    return true;
}

TinyHttpServer::Handler TinyHttpServer::Respond(int status, std::string body, std::string headers)
{
    return [=](int socket, const std::string&, const std::atomic<bool>&) {
        SendAll(socket, "HTTP/1.1 " + std::to_string(status) +
                            " Whatever\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nConnection: close\r\n" + headers + "\r\n" + body);
    };
}

TinyHttpServer::Handler TinyHttpServer::Silent()
{
    return [](int, const std::string&, const std::atomic<bool>& stopping) {
        while (!stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    };
}

TinyHttpServer::Handler TinyHttpServer::Endless(size_t bytes)
{
    return [=](int socket, const std::string&, const std::atomic<bool>& stopping) {
        if (!SendAll(socket, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
            return;
        std::string chunk;
        while (chunk.size() < 65536)
            chunk += "endless_series_total 1\n";
        for (size_t sent = 0; sent < bytes && !stopping; sent += chunk.size())
            if (!SendAll(socket, chunk))
                return;
    };
}
