// The options and the help text that several client programs share: the
// viewer's signature and --no-start, the exit statuses, and the parse of a
// whole command line into a program's options, for its tests.
#ifndef ZENTREL_TOOLS_PROGRAM_OPTIONS_H
#define ZENTREL_TOOLS_PROGRAM_OPTIONS_H

#include "OptionParser.h"

#include <optional>
#include <string>
#include <vector>

namespace tools {

// The exit statuses of a program that runs on, waiting while no viewer runs.
inline constexpr char kRunningExitStatuses[] =
    "Exit status: 0 when done, 1 for bad usage or refused input, 2 when no viewer "
    "runs and none starts (or --no-start forbids starting one), 128+N when stopped by "
    "signal N.";

// --signature SIG and, when `noStart` is given, --no-start.
void AddViewerOptions(OptionParser* parser, std::string* signature, bool* noStart);

// The options that `args` give, or nothing with the problem in `error`.
template <typename Options>
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error)
{
    Options options;
    OptionParser parser = Options::Parser(&options);
    if (parser.Parse(args))
        return options;
    *error = parser.Error();
    return std::nullopt;
}

} // namespace tools

#endif
