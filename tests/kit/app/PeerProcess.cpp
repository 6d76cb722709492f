/*
 * Runs a program as a child process and lets a test read its output line by line, collect its
 * error text, signal it and wait for its exit. Both streams arrive through pipes and gather in
 * buffers that outlast a call. Once the child has been reaped, its status is kept and its process
 * id is no longer used.
 */
#include "PeerProcess.h"

#include "WaitFor.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

PeerProcess::PeerProcess(const std::vector<std::string>& arguments)
{
    int out[2], err[2];
    // O_CLOEXEC closes the pipe's own descriptors at exec, while the dup2 copies stay open as the
    // child's output.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return;
    fPid = fork();
    if (fPid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stream flushing inherited from the parent.
        _exit(127);
    }
    // While the parent held a write end, reading could never reach end of file.
    close(out[1]);
    close(err[1]);
    fOut = out[0];
    fErr = err[0];
    // Non-blocking, so that Errors can take what is there and return.
    fcntl(fErr, F_SETFL, O_NONBLOCK);
}

PeerProcess::~PeerProcess()
{
    if (fPid > 0 && !fReaped) {
        kill(fPid, SIGKILL);
        waitpid(fPid, nullptr, 0);
    }
    if (fOut >= 0)
        close(fOut);
    if (fErr >= 0)
        close(fErr);
}

std::string PeerProcess::ReadLine(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t newline = fOutBuffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = fOutBuffer.substr(0, newline);
            fOutBuffer.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return "";
        pollfd polled{fOut, POLLIN, 0};
        if (poll(&polled, 1, int(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t count = read(fOut, chunk, sizeof(chunk));
        if (count <= 0)
            return "";
        fOutBuffer.append(chunk, size_t(count));
    }
}

// An empty result from ReadLine ends the search, and the timeout starts afresh for each line.
std::string PeerProcess::ReadLineStartingWith(const std::string& prefix, int timeoutMs)
{
    for (;;) {
        std::string line = ReadLine(timeoutMs);
        if (line.empty() || line.rfind(prefix, 0) == 0)
            return line;
    }
}

std::string PeerProcess::Errors()
{
    char chunk[4096];
    ssize_t count;
    while ((count = read(fErr, chunk, sizeof(chunk))) > 0)
        fErrBuffer.append(chunk, size_t(count));
    return fErrBuffer;
}

int PeerProcess::Wait(int timeoutMs)
{
    const bool reaped = WaitFor(
        [this] {
            int status;
            if (!fReaped && waitpid(fPid, &status, WNOHANG) == fPid) {
                fReaped = true;
                // A child ended by a signal has no exit code and gives -1, as a timeout does.
                fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            return fReaped;
        },
        std::chrono::milliseconds(timeoutMs));
    return reaped ? fStatus : -1;
}

void PeerProcess::Kill(int signal)
{
    // A reaped process id may belong to another process by now.
    if (fPid > 0 && !fReaped)
        kill(fPid, signal);
}

bool PeerProcess::IsRunning()
{
    // Since -1 is ambiguous, fReaped is checked again after Wait.
    return !fReaped && Wait(0) == -1 && !fReaped;
}
