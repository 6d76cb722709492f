// The exit statuses every client program shares.
#ifndef ZENTREL_TOOLS_EXIT_STATUS_H
#define ZENTREL_TOOLS_EXIT_STATUS_H

namespace tools {

enum ExitStatus : int {
    kExitDone = 0,       // done: everything was sent, or help and version shown
    kExitRefused = 1,    // bad usage or refused input
    kExitNoViewer = 2,   // no viewer runs, and --no-start forbids starting one
    kExitViewerGone = 3, // the viewer went away
};

// A stop by signal `number`, after a last send.
constexpr int ExitForSignal(int number)
{
    return 128 + number;
}

} // namespace tools

#endif
