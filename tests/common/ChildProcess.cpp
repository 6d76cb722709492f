/*
 * Starts a program with posix_spawn, signals it and collects its exit status. fPid carries the
 * whole state: positive from a successful Start until Wait has collected the child, -1 otherwise.
 * Resetting it there makes a second Stop harmless and keeps later signals from a process id the
 * system may have reused.
 */
#include "ChildProcess.h"

#include "ReadFile.h"
#include "WaitFor.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

// Blocks until the child has ended, so a test that returns early leaves no process behind.
ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment, const std::string& log)
{
    std::vector<std::string> env(environment);
    for (char** entry = environ; *entry != nullptr; entry++)
        env.emplace_back(*entry); // later entries lose to the extra ones above
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // Pointers are taken only now that env is complete; growing it further could move the strings.
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!log.empty()) {
        // Appending lets a second Start with the same log add to it. Standard error then shares
        // this descriptor, which keeps both streams in order of writing.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // A bare name is looked up on PATH.
    const auto spawn = program.find('/') == std::string::npos ? posix_spawnp : posix_spawn;
    const int spawned = spawn(&fPid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // After a failed spawn the value of fPid is unspecified, so it is reset.
    if (spawned != 0)
        fPid = -1;
    return spawned == 0;
}

std::optional<int> ChildProcess::Wait()
{
    if (fPid <= 0)
        return std::nullopt;
    int status = 0;
    // A signal to the test itself may interrupt the wait, which is then simply resumed.
    while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
    }
    fPid = -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return std::nullopt;
}

std::optional<int> ChildProcess::Stop()
{
    if (fPid <= 0)
        return std::nullopt;
    // No time limit follows: a child that ignores SIGTERM keeps the caller waiting.
    kill(fPid, SIGTERM);
    return Wait();
}

bool ChildProcess::Signal(int signal) const
{
    return fPid > 0 && kill(fPid, signal) == 0;
}

std::optional<int> ChildProcess::Run(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::vector<std::string>& environment)
{
    ChildProcess child;
    if (!child.Start(program, args, environment))
        return std::nullopt;
    return child.Wait();
}

bool ChildProcess::SignalOnceCaught(int signal) const
{
    return WaitFor([&] { return Catches(signal); }) && Signal(signal);
}

bool ChildProcess::Catches(int signal) const
{
    if (fPid <= 0)
        return false;
    const std::string status = ReadFile("/proc/" + std::to_string(fPid) + "/status");
    const size_t line = status.find("SigCgt:");
    if (line == std::string::npos)
        return false;
    // The mask is hexadecimal, with signal n at bit n - 1: for signal 10, a mask of 200 shifted
    // right by 9 leaves 1.
    const unsigned long long caught = std::stoull(status.substr(line + 7), nullptr, 16);
    return (caught >> (signal - 1) & 1) != 0;
}
