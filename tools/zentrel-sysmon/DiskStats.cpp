/*
 * Turns the kernel's per-device sector counts into byte totals, for chosen devices only.
 * WholeDisks builds the set of names, and Parse drops each line whose name is not in it. A disk
 * that appears later therefore stays uncounted until the set is built again.
 */
#include "DiskStats.h"

#include <filesystem>
#include <sstream>

namespace tools::sysmon {

namespace {

// The kernel counts disk traffic in 512-byte sectors, whatever the hardware.
constexpr uint64_t kSectorBytes = 512;

} // namespace

std::set<std::string> DiskStats::WholeDisks(const std::string& sysBlock)
{
    std::set<std::string> disks;
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception, and the set stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(sysBlock, error)) {
        if (std::filesystem::exists(entry.path() / "device", error))
            disks.insert(entry.path().filename().string());
    }
    return disks;
}

Traffic::Counters DiskStats::Parse(const std::string& procDiskstats,
                                   const std::set<std::string>& wholeDisks)
{
    Traffic::Counters counters;
    std::istringstream in(procDiskstats);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream columns(line);
        unsigned major = 0;
        unsigned minor = 0;
        std::string name;
        uint64_t reads = 0, readsMerged = 0, sectorsRead = 0, readTime = 0;
        uint64_t writes = 0, writesMerged = 0, sectorsWritten = 0;
        // The merge and time columns are read only to reach the sector columns behind them.
        if (!(columns >> major >> minor >> name >> reads >> readsMerged >> sectorsRead >>
              readTime >> writes >> writesMerged >> sectorsWritten))
            continue;
        if (wholeDisks.count(name) == 0)
            continue;
        // For example, 2048 sectors read become 1048576 bytes.
        counters[name] = {sectorsRead * kSectorBytes, sectorsWritten * kSectorBytes};
    }
    return counters;
}

} // namespace tools::sysmon
