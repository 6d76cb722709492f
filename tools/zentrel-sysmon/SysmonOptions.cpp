#include "SysmonOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tools::sysmon {

namespace {

// Fast enough for a lively demo, slow enough not to flood the viewer.
constexpr double kShortestInterval = 0.01;
constexpr double kLongestInterval = 86400.0;

bool ParseInterval(const std::string& text, double* seconds)
{
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) ||
        value < kShortestInterval || value > kLongestInterval)
        return false;
    *seconds = value;
    return true;
}

bool ParseCount(const std::string& text, long* count)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 1)
        return false;
    *count = value;
    return true;
}

} // namespace

std::optional<SysmonOptions> SysmonOptions::Parse(const std::vector<std::string>& args,
                                                  std::string* error)
{
    SysmonOptions options;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg != "--interval" && arg != "--count" && arg != "--signature") {
            *error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            *error = arg + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (arg == "--interval" && !ParseInterval(value, &options.interval)) {
            *error = "--interval takes seconds from 0.01 to 86400, not '" + value + "'";
            return std::nullopt;
        }
        long count = 0;
        if (arg == "--count") {
            if (!ParseCount(value, &count)) {
                *error =
                    "--count takes a whole number of rounds of at least 1, not '" + value + "'";
                return std::nullopt;
            }
            options.count = count;
        }
        if (arg == "--signature") {
            if (value.empty()) {
                *error = "--signature needs a non-empty signature";
                return std::nullopt;
            }
            options.signature = value;
        }
    }
    return options;
}

const char* SysmonOptions::Usage()
{
    return "usage: zentrel-sysmon [--interval SECONDS] [--count N] [--signature SIGNATURE]\n"
           "\n"
           "Sends this machine's statistics to the Zentrel viewer, one 'stat' message per\n"
           "group and round: cpu (percent busy, in total and per core), memory (used,\n"
           "cached, free MiB), load (1, 5, 15 minute averages), net (receive, send KiB/s)\n"
           "and disk (read, write KiB/s). Waits while no viewer runs.\n"
           "\n"
           "  --interval SECONDS   time between rounds, fractions allowed (default 1)\n"
           "  --count N            send N rounds, then exit (default: until interrupted)\n"
           "  --signature SIG      the viewer's signature\n"
           "                       (default application/x-vnd.tolvek-zentrel)\n"
           "  --help               show this text\n"
           "  --version            show the version\n";
}

} // namespace tools::sysmon
