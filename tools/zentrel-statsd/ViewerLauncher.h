// Finds the viewer program and starts it, detached, for a client that found
// no viewer running.
#ifndef ZENTREL_STATSD_VIEWER_LAUNCHER_H
#define ZENTREL_STATSD_VIEWER_LAUNCHER_H

#include <chrono>
#include <string>

class ViewerLauncher {
public:
    static constexpr std::chrono::seconds kPatience{5};

    // `zentrel` beside the running program, else ../../zentrel from it (the
    // build tree, where tools live in tools/<tool>/), else the bare name,
    // looked up on PATH when started.
    static std::string FindViewer();

    // Starts `program` in a session of its own with standard input from
    // /dev/null, and waits up to kPatience until an application answers
    // under `signature`. False with a one-line reason in `error`.
    static bool Start(const std::string& program, const std::string& signature, std::string* error);

private:
    static bool Spawn(const std::string& program, pid_t* pid, std::string* error);
    static bool WaitUntilAnswering(pid_t pid, const std::string& signature, std::string* error);
};

#endif
