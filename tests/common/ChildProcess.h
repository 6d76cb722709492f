// A program that a test starts, with extra environment, and stops.
#ifndef ZENTREL_TESTS_CHILD_PROCESS_H
#define ZENTREL_TESTS_CHILD_PROCESS_H

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (a bare name is looked up on PATH) with `args`, the
    // test's environment plus `environment` ("NAME=value" each), its standard
    // output and error into `log` when given. Descriptors without
    // close-on-exec are inherited.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment, const std::string& log = "");
    // Waits for the exit; the exit status, or nothing when it was killed.
    std::optional<int> Wait();
    // SIGTERM, then waits.
    std::optional<int> Stop();
    // Sends a signal; false when the child is not running.
    bool Signal(int signal) const;
    // Whether the child has a handler for the signal (false once it ended).
    bool Catches(int signal) const;
    // Waits until the child handles the signal (a signal that comes earlier
    // would end it), then sends it; false when that does not happen.
    bool SignalOnceCaught(int signal) const;
    // The running child's process id, or -1.
    pid_t Pid() const { return fPid; }

    // Runs a program to its end; its exit status.
    static std::optional<int> Run(const std::string& program, const std::vector<std::string>& args,
                                  const std::vector<std::string>& environment);

private:
    pid_t fPid = -1;
};

#endif
