// zentrel-scrape: shows what Prometheus exporters and servers publish, live
// in the Zentrel viewer.
#include "ExitStatus.h"
#include "Notes.h"
#include "ScrapeOptions.h"
#include "Scraper.h"
#include "SeriesList.h"
#include "StopSignals.h"
#include "ViewerLauncher.h"
#include "ViewerLink.h"

namespace tools::scrape {

int Main(int argc, char** argv)
{
    ScrapeOptions options;
    OptionParser parser = ScrapeOptions::Parser(&options);
    if (const std::optional<int> status = ReadCommandLine(parser, argc, argv))
        return *status;
    const Writer notes = NotesOf("zentrel-scrape");
    if (options.list)
        return ListSeries(options, notes, stdout);
    // Before any thread starts, so that only the watcher takes them.
    const StopSignals stops;
    if (const std::optional<int> status =
            ViewerLauncher::EnsureRunning(options.signature, options.noStart, notes))
        return *status;
    ViewerLink viewer(options.signature, notes);
    Scraper scraper(options, viewer, notes);
    scraper.Run(stops.Flag());
    return ExitForSignal(stops.Signal());
}

} // namespace tools::scrape

int main(int argc, char** argv)
{
    return tools::scrape::Main(argc, argv);
}
