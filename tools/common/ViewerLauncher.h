// Starts the viewer for a client that found none running: the zentrel
// program beside the client (or, in the build tree, the one two folders up
// from tools/<tool>/), else the first on PATH. It runs detached, in a
// session of its own with the signal state of a fresh program, standard
// input and output on /dev/null and standard error too unless that is a
// terminal, so that it outlives the client and holds none of its pipes open.
#ifndef ZENTREL_TOOLS_VIEWER_LAUNCHER_H
#define ZENTREL_TOOLS_VIEWER_LAUNCHER_H

#include "Notes.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace tools {

class ViewerLauncher {
public:
    static constexpr std::chrono::milliseconds kPatience{5000};

    explicit ViewerLauncher(std::string signature);

    static std::string FindProgram();
    // Makes sure a viewer runs under `signature`, starting one unless
    // `noStart` forbids it: nothing when one runs, else the exit status once
    // `notes` has said why there is none. A started viewer is not waited
    // for: the kernel reaps it when it ends.
    static std::optional<int> EnsureRunning(const std::string& signature, bool noStart,
                                            const Writer& notes);

    // Whether a viewer takes messages under the signature now.
    bool Answers() const;
    // Starts `program`, then waits up to `patience` until a viewer answers
    // (ours, or another one that won a simultaneous start); false with one
    // sentence in `error`.
    bool Start(const std::string& program, std::string* error,
               std::chrono::milliseconds patience = kPatience);
    // Collects the exit of the started viewer once it has ended, so that it
    // leaves no zombie; false when it has ended.
    bool Running();
    pid_t Pid() const { return fPid; }

private:
    std::string fSignature;
    pid_t fPid = -1;
};

} // namespace tools

#endif
