// Memory from /proc/meminfo, in MiB: "used" by programs, "cached" (buffers,
// page cache and reclaimable kernel memory) and "free"; together the total.
#ifndef ZENTREL_SYSMON_MEM_INFO_H
#define ZENTREL_SYSMON_MEM_INFO_H

#include "StatGroup.h"

#include <optional>
#include <string>

namespace tools::sysmon {

class MemInfo {
public:
    // Nothing when MemTotal or MemFree is missing.
    static std::optional<StatGroup> Parse(const std::string& procMeminfo);
};

} // namespace tools::sysmon

#endif
