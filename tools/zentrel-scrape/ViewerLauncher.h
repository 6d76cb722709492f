// Finds the viewer program and starts it when no viewer runs: detached in a
// session of its own, its input /dev/null, then waits until it takes
// connections.
#ifndef ZENTREL_SCRAPE_VIEWER_LAUNCHER_H
#define ZENTREL_SCRAPE_VIEWER_LAUNCHER_H

#include <chrono>
#include <string>
#include <sys/types.h>

class ViewerLauncher {
public:
    static constexpr std::chrono::milliseconds kPatience{5000};

    explicit ViewerLauncher(std::string signature);

    // `zentrel` beside this program, else the build tree's (two folders up
    // from tools/<tool>/), else just "zentrel", to be found on PATH.
    static std::string FindProgram();

    // Starts `program` and waits up to `patience` for the viewer; false
    // with a one-line reason in `error`.
    bool Start(const std::string& program, std::string* error,
               std::chrono::milliseconds patience = kPatience);
    // Collects the exit of a started viewer that has ended, so that it
    // leaves no zombie; false when it has ended.
    bool Running();
    pid_t Pid() const { return fPid; }

private:
    bool Listening() const;

    std::string fSignature;
    pid_t fPid = -1;
};

#endif
