// The command line of zentrel-sysmon.
#ifndef ZENTREL_SYSMON_OPTIONS_H
#define ZENTREL_SYSMON_OPTIONS_H

#include "Duration.h"
#include "OptionParser.h"
#include "StatProtocol.h"

#include <optional>
#include <string>
#include <vector>

namespace tools::sysmon {

struct SysmonOptions {
    Duration interval = std::chrono::seconds(1); // between rounds
    std::optional<long> count; // rounds to send before exiting; forever when unset
    std::string signature = stat_protocol::kViewerSignature;
    bool noStart = false;

    // The command line's options, read into `options`.
    static OptionParser Parser(SysmonOptions* options);
    // The options, or a one-line reason in `error`.
    static std::optional<SysmonOptions> Parse(const std::vector<std::string>& args,
                                              std::string* error);
};

} // namespace tools::sysmon

#endif
