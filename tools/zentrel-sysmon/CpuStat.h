// Processor use from /proc/stat: how busy each processor, and all of them
// together, was between two samples.
#ifndef ZENTREL_SYSMON_CPU_STAT_H
#define ZENTREL_SYSMON_CPU_STAT_H

#include "StatGroup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools::sysmon {

class CpuStat {
public:
    struct Times {
        std::string name; // "total", "cpu0", "cpu1", ...
        uint64_t busy = 0;
        uint64_t total = 0;
    };

    // The processor lines of /proc/stat, the all-processor line first; lines
    // that do not parse are left out.
    static std::vector<Times> Parse(const std::string& procStat);

    // Percent busy since `before`, per processor present in both samples.
    static StatGroup Busy(const std::vector<Times>& before, const std::vector<Times>& after);
};

} // namespace tools::sysmon

#endif
