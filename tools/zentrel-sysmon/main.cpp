// zentrel-sysmon: sends this machine's statistics to the Zentrel viewer.
#include "ExitStatus.h"
#include "Notes.h"
#include "StopSignals.h"
#include "SysmonOptions.h"
#include "SystemSampler.h"
#include "ViewerLauncher.h"
#include "ViewerLink.h"

namespace tools::sysmon {

namespace {

int Run(const SysmonOptions& options, const StopSignals& stops, const Writer& notes)
{
    SystemSampler sampler;
    sampler.Sample(); // the baseline for rates and percentages
    ViewerLink viewer(options.signature, notes);
    long rounds = 0;
    while (!stops.WaitFor(options.interval)) {
        if (viewer.Send(sampler.Sample()) && options.count.has_value() &&
            ++rounds >= *options.count)
            return kExitDone;
    }
    return ExitForSignal(stops.Signal());
}

} // namespace

int Main(int argc, char** argv)
{
    SysmonOptions options;
    OptionParser parser = SysmonOptions::Parser(&options);
    if (const std::optional<int> status = ReadCommandLine(parser, argc, argv))
        return *status;
    // Before any thread starts, so that only the watcher takes them.
    const StopSignals stops;
    const Writer notes = NotesOf("zentrel-sysmon");
    if (const std::optional<int> status =
            ViewerLauncher::EnsureRunning(options.signature, options.noStart, notes))
        return *status;
    return Run(options, stops, notes);
}

} // namespace tools::sysmon

int main(int argc, char** argv)
{
    return tools::sysmon::Main(argc, argv);
}
