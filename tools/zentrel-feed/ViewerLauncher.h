// Reaches the viewer, starting it when none runs: the zentrel program beside
// this one (or, in the build tree, the one two folders up), else the first on
// PATH. It runs detached, in a session of its own with standard input and
// output on /dev/null, so that it outlives the feed and holds none of its
// pipes open.
#ifndef ZENTREL_FEED_VIEWER_LAUNCHER_H
#define ZENTREL_FEED_VIEWER_LAUNCHER_H

#include <Messenger.h>

#include <chrono>
#include <memory>
#include <string>

class ViewerLauncher {
public:
    explicit ViewerLauncher(std::string signature);

    // A messenger to the running viewer, or null with a sentence in `error`.
    std::unique_ptr<BMessenger> Connect(std::string* error) const;
    // Like Connect, but starts the viewer first when none runs and waits up
    // to `patience` for it to take messages.
    std::unique_ptr<BMessenger> ConnectStarting(std::chrono::milliseconds patience,
                                                std::string* error) const;

private:
    static std::string ProgramPath();
    static bool Start(const std::string& program, pid_t* pid, std::string* error);

    const std::string fSignature;
};

#endif
