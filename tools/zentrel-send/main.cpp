// zentrel-send: sends one message, built from the command line, to a running
// application (Zentrel by default).
#include "ExitStatus.h"
#include "SendCommandLine.h"

#include <Messenger.h>

#include <cstdio>

namespace tools::send {

int Main(int argc, char** argv)
{
    SendCommandLine commandLine;
    // The parser writes into commandLine, so commandLine is declared first and outlives it.
    OptionParser parser = commandLine.Parser();
    // A status here ends the program before any messenger is made.
    if (const std::optional<int> status = ReadCommandLine(parser, argc, argv))
        return *status;
    status_t status = B_OK;
    BMessenger messenger(commandLine.Signature().c_str(), &status);
    // The precise cases come first, as the last check takes every other error. B_BAD_PORT_ID under
    // a signature other than Zentrel's therefore gets the general text, yet the same
    // kExitNoViewer.
    if (status == B_PERMISSION_DENIED) {
        std::fprintf(stderr,
                     "zentrel-send: refused: the application under %s runs as another user or "
                     "its runtime directory is not private\n",
                     commandLine.Signature().c_str());
        return kExitRefused;
    }
    if (status == B_BAD_PORT_ID && commandLine.ToViewer()) {
        std::fputs("zentrel-send: Zentrel is not running (start it with `zentrel &`)\n", stderr);
        return kExitNoViewer;
    }
    if (status != B_OK) {
        std::fprintf(stderr, "zentrel-send: no application runs under %s (%s)\n",
                     commandLine.Signature().c_str(), strerror_kit(status));
        return kExitNoViewer;
    }
    // Message() gives a const reference while SendMessage is handed a non-const pointer, hence the
    // copy.
    BMessage message(commandLine.Message());
    // Without --timeout the limit is B_INFINITE_TIMEOUT, so this may block.
    status = messenger.SendMessage(&message, commandLine.Timeout());
    if (status != B_OK) {
        std::fprintf(stderr, "zentrel-send: the message was not sent (%s)\n", strerror_kit(status));
        return kExitViewerGone;
    }
    return kExitDone;
}

} // namespace tools::send

int main(int argc, char** argv)
{
    return tools::send::Main(argc, argv);
}
