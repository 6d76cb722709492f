/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start passes the
 * write end to the child and waits for the number's line, which also tells that the server is up.
 * On failure it returns false with the reason in fError. The destructor calls Stop, so the server
 * does not outlive this object.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// A loaded machine may take a while to bring a server up.
constexpr int kStartTimeoutMs = 30000;

// Reads the display number that Xvfb writes, up to its newline.
std::string ReadDisplayNumber(int fd)
{
    std::string number;
    // The timeout applies to each byte, not to the whole number. End of file ends the loop too.
    pollfd ready = {fd, POLLIN, 0};
    while (poll(&ready, 1, kStartTimeoutMs) > 0) {
        char c;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    return number;
}

} // namespace

XvfbServer::~XvfbServer()
{
    Stop();
}

bool XvfbServer::Available()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        // In "/bin:/usr/bin" the last find gives npos, which min cuts to the length, 13; start
        // then becomes 14 and the loop ends.
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool XvfbServer::Start(int width, int height, int depth)
{
    // The server writes its display number into the pipe's write end, the
    // one descriptor it inherits.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0 || fcntl(pipeFds[1], F_SETFD, 0) != 0) {
        fError = std::strerror(errno);
        return false;
    }
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    const bool started = fServer.Start("Xvfb",
                                       {"-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                        screen, "-nolisten", "tcp", "-noreset"},
                                       {}, "/dev/null");
    // With this copy left open, a server that dies early would never cause end of file, and the
    // read would wait out its timeout.
    close(pipeFds[1]);
    if (!started) {
        close(pipeFds[0]);
        fError = "cannot start Xvfb";
        return false;
    }
    const std::string number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (number.empty()) {
        fError = "Xvfb did not report a display number";
        Stop();
        return false;
    }
    fName = ":" + number;
    return true;
}

void XvfbServer::Stop()
{
    fServer.Stop();
}
