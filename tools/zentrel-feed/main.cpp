// zentrel-feed: lines of numbers from a pipe or files into a Zentrel window.
#include "Explainer.h"
#include "FeedOptions.h"
#include "Feeder.h"
#include "Notes.h"
#include "StopSignals.h"
#include "ViewerLauncher.h"
#include "WireSizes.h"

#include <Messenger.h>

#include <cstdio>

namespace tools::feed {

int Main(int argc, char** argv)
{
    FeedOptions options;
    OptionParser parser = FeedOptions::Parser(&options);
    if (const std::optional<int> status = ReadCommandLine(parser, argc, argv))
        return *status;
    if (options.explain > 0)
        return Explainer(options, stdout).Run();
    // Before the messenger starts its thread, which must not take them.
    StopSignals stops;
    if (const std::optional<int> status = ViewerLauncher::EnsureRunning(
            options.signature, options.noStart, NotesOf("zentrel-feed")))
        return *status;
    auto viewer = std::make_unique<BMessenger>(options.signature.c_str());
    Feeder feeder(options, std::move(viewer), &stops, wire::kMaxMessageSize);
    return feeder.Run();
}

} // namespace tools::feed

int main(int argc, char** argv)
{
    return tools::feed::Main(argc, argv);
}
