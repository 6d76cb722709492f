// A child process for tests: runs a program with its standard output and
// error on pipes, reads its output line by line with a timeout, and reaps it.
#ifndef ZENTREL_TESTS_APP_PEER_PROCESS_H
#define ZENTREL_TESTS_APP_PEER_PROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& arguments);
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    // Kills the child if it still runs.
    ~PeerProcess();

    // The next line of standard output without its newline, or "" when
    // none came within the timeout or the output ended.
    std::string ReadLine(int timeoutMs = 60000);
    // Reads lines until one starts with `prefix`; returns it, or "".
    std::string ReadLineStartingWith(const std::string& prefix, int timeoutMs = 60000);
    // Everything the child wrote on standard error so far (after it ended:
    // everything).
    std::string Errors();
    // The exit status, or -1 when it did not end within the timeout (or was
    // killed by a signal).
    int Wait(int timeoutMs = 60000);
    void Kill(int signal);
    bool IsRunning();
    pid_t Pid() const { return fPid; }

private:
    pid_t fPid = -1;
    int fOut = -1;
    int fErr = -1;
    std::string fOutBuffer;
    std::string fErrBuffer;
    int fStatus = -1;
    bool fReaped = false;
};

#endif
