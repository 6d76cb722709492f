// The load averages of /proc/loadavg: "1min", "5min" and "15min".
#ifndef ZENTREL_SYSMON_LOAD_AVG_H
#define ZENTREL_SYSMON_LOAD_AVG_H

#include "StatGroup.h"

#include <optional>
#include <string>

namespace tools::sysmon {

class LoadAvg {
public:
    // Nothing when the text does not start with three numbers.
    static std::optional<StatGroup> Parse(const std::string& procLoadavg);
};

} // namespace tools::sysmon

#endif
