// An HTTP server on 127.0.0.1 and a free port, for targets that behave as a
// test needs: a canned answer, no answer at all, an endless body. Each
// connection is served on a thread of its own. Making one, or asking for a
// free port, sets no_proxy for this process and the programs it starts.
#ifndef ZENTREL_TESTS_TINY_HTTP_SERVER_H
#define ZENTREL_TESTS_TINY_HTTP_SERVER_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TinyHttpServer {
public:
    // Answers one request for `path` on `socket`; returns early once
    // `stopping` is set.
    using Handler =
        std::function<void(int socket, const std::string& path, const std::atomic<bool>& stopping)>;

    explicit TinyHttpServer(Handler handler);
    ~TinyHttpServer();
    TinyHttpServer(const TinyHttpServer&) = delete;
    TinyHttpServer& operator=(const TinyHttpServer&) = delete;

    int Port() const { return fPort; }
    std::string Url(const std::string& path = "/metrics") const;

    // A complete response with Content-Length.
    static Handler Respond(int status, std::string body, std::string headers = "");
    // Reads the request and never answers.
    static Handler Silent();
    // 200 and `bytes` of exposition lines, without a length, then closes.
    static Handler Endless(size_t bytes);

    static bool SendAll(int socket, const std::string& bytes);

private:
    void Accept();

    Handler fHandler;
    int fListener = -1;
    int fPort = 0;
    std::atomic<bool> fStopping{false};
    std::thread fAcceptor;
    std::mutex fLock;
    std::vector<std::thread> fConnections;
};

// A TCP port on 127.0.0.1 that nothing listens on right now, for a program
// that a test starts to listen on.
int FreeLoopbackPort();

// A port on 127.0.0.1 that refuses every connection for as long as this
// lives: bound without listening, so that no other test can take it.
class RefusingPort {
public:
    RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    ~RefusingPort();
    int Port() const { return fPort; }

private:
    int fSocket = -1;
    int fPort = 0;
};

#endif
