// Reads this machine's statistics from /proc (and /sys/block) and turns
// them into the groups that zentrel-sysmon sends. Rates and percentages are
// taken over the time since the previous sample, so the first Sample()
// only sets the baseline and yields the instantaneous groups.
#ifndef ZENTREL_SYSMON_SYSTEM_SAMPLER_H
#define ZENTREL_SYSMON_SYSTEM_SAMPLER_H

#include "CpuStat.h"
#include "StatGroup.h"
#include "Traffic.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tools::sysmon {

class SystemSampler {
public:
    explicit SystemSampler(std::string procRoot = "/proc",
                           const std::string& sysBlock = "/sys/block");

    // The groups readable now: memory and load always (when their files
    // parse); cpu, net and disk from the second sample on.
    std::vector<StatGroup> Sample();

private:
    std::string Read(const std::string& name) const;
    // The group of in and out rates since `last`, which becomes `now`.
    static void AddTraffic(std::vector<StatGroup>& groups, const char* id,
                           std::pair<const char*, const char*> names, Traffic::Counters now,
                           Traffic::Counters& last, double seconds);

    std::string fProcRoot;
    std::set<std::string> fWholeDisks;
    std::optional<std::chrono::steady_clock::time_point> fLastTime;
    std::vector<CpuStat::Times> fLastCpu;
    Traffic::Counters fLastNet;
    Traffic::Counters fLastDisk;
};

} // namespace tools::sysmon

#endif
