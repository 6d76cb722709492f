/*
 * Builds the command line parser and ties each option to a field of one SysmonOptions. The parser
 * is given pointers into that object, so the object has to stay alive and in place for as long as
 * the parser is used.
 */
#include "SysmonOptions.h"

#include "ProgramOptions.h"

#include <climits>

namespace tools::sysmon {

OptionParser SysmonOptions::Parser(SysmonOptions* options)
{
    OptionParser parser("zentrel-sysmon", "[OPTION...]",
                        "Sends this machine's statistics to the Zentrel viewer, one 'stat' "
                        "message per group and round: cpu (percent busy, in total and per core), "
                        "memory (used, cached, free MiB), load (1, 5, 15 minute averages), net "
                        "(receive, send KiB/s) and disk (read, write KiB/s). Starts the viewer "
                        "when none runs, and waits while none does.");
    // Fast enough for a lively demo, slow enough not to flood the viewer.
    parser.Time("--interval", "time between rounds", kSeconds, std::chrono::milliseconds(10),
                std::chrono::hours(24), &options->interval);
    // The field is optional, so a callback sets it; without the option it stays unset, which means
    // no limit. The minimum of 1 rules out a run of zero rounds.
    parser.Whole("--count", "N", "send N rounds, then exit (default: until stopped)", 1, LONG_MAX,
                 [options](long rounds) { options->count = rounds; });
    AddViewerOptions(&parser, &options->signature, &options->noStart);
    parser.Footer(kRunningExitStatuses);
    return parser;
}

std::optional<SysmonOptions> SysmonOptions::Parse(const std::vector<std::string>& args,
                                                  std::string* error)
{
    return ParseOptions<SysmonOptions>(args, error);
}

} // namespace tools::sysmon
