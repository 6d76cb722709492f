// zentrel-statsd: receives statsd lines over UDP and TCP and shows them in
// the Zentrel viewer, one window per application, once per flush interval.
#include "ExitStatus.h"
#include "FlushSender.h"
#include "ListeningSockets.h"
#include "Notes.h"
#include "StatsdDaemon.h"
#include "StatsdOptions.h"
#include "StopSignals.h"
#include "ViewerLauncher.h"
#include "ViewerLink.h"

#include <cstdio>

namespace tools::statsd {

namespace {

// Below this the kernel drops datagrams of a burst that arrives while a
// flush runs.
constexpr int kAdvisedReceiveBuffer = 1 << 20;

void Announce(const ListeningSockets& sockets)
{
    std::string open;
    for (const ListeningSockets::Endpoint& endpoint : sockets.Endpoints()) {
        std::fprintf(stderr, "zentrel-statsd: listening on %s (UDP and TCP)\n",
                     endpoint.address.ToString().c_str());
        if (!endpoint.address.IsLoopback())
            open += (open.empty() ? "" : ", ") + endpoint.address.ToString();
    }
    if (!open.empty())
        std::fprintf(stderr,
                     "zentrel-statsd: warning: %s is not a loopback address; anyone who can "
                     "reach it can send statistics\n",
                     open.c_str());
    if (sockets.ReceiveBufferBytes() < kAdvisedReceiveBuffer)
        std::fprintf(stderr,
                     "zentrel-statsd: the UDP receive buffer is only %d KiB; bursts may be "
                     "dropped (raise net.core.rmem_max)\n",
                     sockets.ReceiveBufferBytes() / 1024);
}

} // namespace

int Main(int argc, char** argv)
{
    StatsdOptions options;
    OptionParser parser = StatsdOptions::Parser(&options);
    if (const std::optional<int> status = ReadCommandLine(parser, argc, argv))
        return *status;
    // Before any thread starts: the daemon's loop takes them.
    const StopSignals stops;
    const Writer notes = NotesOf("zentrel-statsd");
    ListeningSockets sockets;
    std::string error;
    if (!sockets.Open(options.listen, &error)) {
        notes(error);
        return kExitRefused;
    }
    if (const std::optional<int> status =
            ViewerLauncher::EnsureRunning(options.signature, options.noStart, notes))
        return *status;
    ViewerLink viewer(options.signature, notes, options.pulseRate);
    // Once this is out, lines reach a viewer.
    Announce(sockets);
    FlushSender sender(&viewer);
    sender.Start();
    StatsdDaemon daemon(options, sockets, &sender);
    const int status = daemon.Run(stops);
    sender.Close();
    return status;
}

} // namespace tools::statsd

int main(int argc, char** argv)
{
    return tools::statsd::Main(argc, argv);
}
