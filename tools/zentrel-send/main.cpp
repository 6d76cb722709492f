// zentrel-send: sends one message, built from the command line, to a running
// application (Zentrel by default).
#include "SendCommandLine.h"

#include <Messenger.h>

#include <cstdio>

namespace tools::send {

int Main(int argc, char** argv)
{
    SendCommandLine commandLine;
    if (commandLine.Parse(std::vector<std::string>(argv + 1, argv + argc)) != B_OK) {
        std::fprintf(stderr, "zentrel-send: %s (see --help)\n", commandLine.Error().c_str());
        return 1;
    }
    if (commandLine.WantsHelp()) {
        std::fputs(SendCommandLine::Usage(), stdout);
        return 0;
    }
    if (commandLine.WantsVersion()) {
        std::printf("zentrel-send %s\n", ZENTREL_VERSION);
        return 0;
    }
    status_t status = B_OK;
    BMessenger messenger(commandLine.Signature().c_str(), &status);
    if (status == B_PERMISSION_DENIED) {
        std::fprintf(stderr,
                     "zentrel-send: refused: the application under %s runs as another user or "
                     "its runtime directory is not private\n",
                     commandLine.Signature().c_str());
        return 1;
    }
    if (status == B_BAD_PORT_ID && commandLine.ToViewer()) {
        std::fputs("zentrel-send: Zentrel is not running (start it with `zentrel &`)\n", stderr);
        return 1;
    }
    if (status != B_OK) {
        std::fprintf(stderr, "zentrel-send: no application runs under %s (%s)\n",
                     commandLine.Signature().c_str(), strerror_kit(status));
        return 1;
    }
    BMessage message(commandLine.Message());
    status = messenger.SendMessage(&message, commandLine.Timeout());
    if (status != B_OK) {
        std::fprintf(stderr, "zentrel-send: the message was not sent (%s)\n", strerror_kit(status));
        return 1;
    }
    return 0;
}

} // namespace tools::send

int main(int argc, char** argv)
{
    return tools::send::Main(argc, argv);
}
