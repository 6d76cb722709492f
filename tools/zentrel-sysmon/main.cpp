// zentrel-sysmon: sends this machine's statistics to the Zentrel viewer.
#include "StatSender.h"
#include "SysmonOptions.h"
#include "SystemSampler.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace tools::sysmon {

namespace {

// Sleeps for `seconds`; true when SIGINT or SIGTERM came first.
bool InterruptedWhileWaiting(const sigset_t& stops, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const double left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        timespec wait;
        wait.tv_sec = static_cast<time_t>(left);
        wait.tv_nsec = static_cast<long>((left - std::floor(left)) * 1e9);
        const int signal = sigtimedwait(&stops, nullptr, &wait);
        if (signal > 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

int Run(const SysmonOptions& options, const sigset_t& stops)
{
    SystemSampler sampler;
    sampler.Sample(); // the baseline for rates and percentages
    StatSender sender(options.signature);
    long rounds = 0;
    bool toldWaiting = false;
    while (!InterruptedWhileWaiting(stops, options.interval)) {
        if (!sender.Send(sampler.Sample())) {
            if (!toldWaiting)
                std::fprintf(stderr, "zentrel-sysmon: no viewer runs under %s; waiting for one\n",
                             options.signature.c_str());
            toldWaiting = true;
            continue;
        }
        toldWaiting = false;
        if (options.count.has_value() && ++rounds >= *options.count)
            break;
    }
    return 0;
}

} // namespace

int Main(int argc, char** argv)
{
    std::string error;
    const std::optional<SysmonOptions> options =
        SysmonOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options.has_value()) {
        std::fprintf(stderr, "zentrel-sysmon: %s\n%s", error.c_str(), SysmonOptions::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(SysmonOptions::Usage(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("zentrel-sysmon %s\n", ZENTREL_VERSION);
        return 0;
    }
    // Blocked before any thread starts, so that only the wait above sees them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return Run(*options, stops);
}

} // namespace tools::sysmon

int main(int argc, char** argv)
{
    return tools::sysmon::Main(argc, argv);
}
