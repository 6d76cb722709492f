// The command line of zentrel-sysmon.
#ifndef ZENTREL_SYSMON_OPTIONS_H
#define ZENTREL_SYSMON_OPTIONS_H

#include "StatProtocol.h"

#include <optional>
#include <string>
#include <vector>

namespace tools::sysmon {

struct SysmonOptions {
    double interval = 1.0;     // seconds between rounds
    std::optional<long> count; // rounds to send before exiting; forever when unset
    std::string signature = stat_protocol::kViewerSignature;
    bool help = false;
    bool version = false;

    // The options, or a one-line reason in `error`.
    static std::optional<SysmonOptions> Parse(const std::vector<std::string>& args,
                                              std::string* error);
    static const char* Usage();
};

} // namespace tools::sysmon

#endif
