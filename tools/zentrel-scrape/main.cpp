// zentrel-scrape: shows what Prometheus exporters and servers publish, live
// in the Zentrel viewer.
#include "ScrapeOptions.h"
#include "Scraper.h"
#include "StatProtocol.h"
#include "TargetUrl.h"
#include "ViewerLauncher.h"
#include "ViewerLink.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

namespace tools::scrape {

namespace {

const char* const kSignature = stat_protocol::kViewerSignature;

std::atomic<bool> gStop{false}; // lock-free, so a signal handler may set it

void StopSoon(int)
{
    gStop = true;
}

void Say(const std::string& line)
{
    std::fprintf(stderr, "zentrel-scrape: %s\n", line.c_str());
}

void CatchStops()
{
    struct sigaction action = {};
    action.sa_handler = StopSoon;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// The viewer, started when none runs; an exit status when there is none.
std::optional<int> EnsureViewer(const ScrapeOptions& options, ViewerLink& viewer)
{
    if (viewer.Connect())
        return std::nullopt;
    if (options.noStart) {
        Say("Zentrel is not running; start it with `zentrel &`, or leave out --no-start.");
        return 2;
    }
    std::string error;
    ViewerLauncher launcher(kSignature);
    if (!launcher.Start(ViewerLauncher::FindProgram(), &error)) {
        Say(error);
        return 1;
    }
    // Nobody waits for the viewer: the kernel reaps it when it ends.
    std::signal(SIGCHLD, SIG_IGN);
    return std::nullopt;
}

} // namespace

int Main(int argc, char** argv)
{
    std::string error;
    const std::optional<ScrapeOptions> options =
        ScrapeOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options.has_value()) {
        std::fprintf(stderr, "zentrel-scrape: %s\n%s", error.c_str(), ScrapeOptions::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(ScrapeOptions::Usage(), stdout);
        return 0;
    }
    if (options->version) {
        std::puts("zentrel-scrape " ZENTREL_VERSION);
        return 0;
    }
    std::vector<TargetUrl> urls;
    for (const std::string& text : options->urls) {
        const std::optional<TargetUrl> url = TargetUrl::Parse(text, &error);
        if (!url.has_value()) {
            Say(error);
            return 2;
        }
        urls.push_back(*url);
    }
    CatchStops();
    ViewerLink viewer(kSignature);
    if (const std::optional<int> status = EnsureViewer(*options, viewer))
        return *status;
    Scraper scraper(*options, urls, viewer, Say);
    scraper.Run(gStop);
    return 0;
}

} // namespace tools::scrape

int main(int argc, char** argv)
{
    return tools::scrape::Main(argc, argv);
}
