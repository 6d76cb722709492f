// zentrel-statsd: receives statsd lines over UDP and TCP and shows them in
// the Zentrel viewer, one window per application, once per flush interval.
#include "ListeningSockets.h"
#include "StatsdDaemon.h"
#include "StatsdOptions.h"
#include "ViewerLauncher.h"
#include "ViewerLink.h"

#include <csignal>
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

// 0 when a viewer runs, perhaps started here; otherwise the exit status.
int EnsureViewer(const StatsdOptions& options, ViewerLink* link)
{
    if (link->Connect())
        return 0;
    if (options.noStart) {
        std::fprintf(stderr, "zentrel-statsd: no viewer runs under %s (--no-start)\n",
                     options.signature.c_str());
        return 2;
    }
    std::string error;
    ViewerLauncher launcher(options.signature);
    if (!launcher.Start(ViewerLauncher::FindProgram(), &error) || !link->Connect()) {
        std::fprintf(stderr, "zentrel-statsd: %s\n", error.c_str());
        return 1;
    }
    // Nobody waits for the viewer: the kernel reaps it when it ends.
    std::signal(SIGCHLD, SIG_IGN);
    return 0;
}

} // namespace

int Main(int argc, char** argv)
{
    std::string error;
    const std::optional<StatsdOptions> options =
        StatsdOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options.has_value()) {
        std::fprintf(stderr, "zentrel-statsd: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options->help || options->version) {
        std::fputs(options->help ? StatsdOptions::Usage() : "zentrel-statsd " ZENTREL_VERSION "\n",
                   stdout);
        return 0;
    }
    // Blocked before any thread starts: the daemon's loop takes them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ListeningSockets sockets;
    if (!sockets.Open(options->listen, &error)) {
        std::fprintf(stderr, "zentrel-statsd: %s\n", error.c_str());
        return 1;
    }
    ViewerLink link(options->signature, options->pulseRate);
    if (const int status = EnsureViewer(*options, &link); status != 0)
        return status;
    // Once this is out, lines reach a viewer.
    Announce(sockets);
    link.Start();
    StatsdDaemon daemon(*options, sockets, &link);
    const int status = daemon.Run(stops);
    link.Close();
    return status;
}

} // namespace tools::statsd

int main(int argc, char** argv)
{
    return tools::statsd::Main(argc, argv);
}
