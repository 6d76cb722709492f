#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A loaded machine may take a while to bring a server up.
constexpr int kStartTimeoutMs = 30000;

// Reads the display number that Xvfb writes, up to its newline.
std::string ReadDisplayNumber(int fd)
{
    std::string number;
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
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        fError = std::strerror(errno);
        return false;
    }
    const std::string fd = std::to_string(pipeFds[1]);
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&fPid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        fPid = -1;
        fError = std::string("cannot start Xvfb: ") + std::strerror(spawned);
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
    if (fPid <= 0)
        return;
    kill(fPid, SIGTERM);
    int status = 0;
    while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
    }
    fPid = -1;
}
