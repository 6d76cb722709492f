/*
 * Takes one sample of the whole machine per call and compares it with the one before. Sample reads
 * each file, lets its parser build the values, and then stores the new counters as the base for
 * the next call. The calls change that stored state without a lock, so they must not overlap.
 */
#include "SystemSampler.h"

#include "DiskStats.h"
#include "LoadAvg.h"
#include "MemInfo.h"
#include "NetDev.h"

#include <fstream>
#include <sstream>

namespace tools::sysmon {

// The disk names are read once here and stay fixed for the sampler's life.
SystemSampler::SystemSampler(std::string procRoot, const std::string& sysBlock)
    : fProcRoot(std::move(procRoot)), fWholeDisks(DiskStats::WholeDisks(sysBlock))
{
}

std::string SystemSampler::Read(const std::string& name) const
{
    // A file that cannot be opened yields an empty string, which the parsers treat as nothing to
    // report.
    std::ifstream file(fProcRoot + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<StatGroup> SystemSampler::Sample()
{
    const auto now = std::chrono::steady_clock::now();
    const bool baseline = !fLastTime.has_value();
    const double seconds = baseline ? 0.0 : std::chrono::duration<double>(now - *fLastTime).count();
    fLastTime = now;

    std::vector<StatGroup> groups;
    std::vector<CpuStat::Times> cpu = CpuStat::Parse(Read("stat"));
    // Busy needs the old times, so it runs before they are replaced below.
    if (!baseline && !cpu.empty())
        groups.push_back(CpuStat::Busy(fLastCpu, cpu));
    fLastCpu = std::move(cpu);
    if (std::optional<StatGroup> memory = MemInfo::Parse(Read("meminfo")))
        groups.push_back(*memory);
    if (std::optional<StatGroup> load = LoadAvg::Parse(Read("loadavg")))
        groups.push_back(*load);
    AddTraffic(groups, "net", {"receive", "send"}, NetDev::Parse(Read("net/dev")), fLastNet,
               baseline ? 0.0 : seconds);
    AddTraffic(groups, "disk", {"read", "write"}, DiskStats::Parse(Read("diskstats"), fWholeDisks),
               fLastDisk, baseline ? 0.0 : seconds);
    return groups;
}

void SystemSampler::AddTraffic(std::vector<StatGroup>& groups, const char* id,
                               std::pair<const char*, const char*> names, Traffic::Counters now,
                               Traffic::Counters& last, double seconds)
{
    // With 0 seconds, as on the baseline, only the counters are stored.
    if (seconds > 0.0) {
        const auto [in, out] = Traffic::Rates(last, now, seconds);
        groups.push_back({id, {{names.first, in}, {names.second, out}}});
    }
    last = std::move(now);
}

} // namespace tools::sysmon
