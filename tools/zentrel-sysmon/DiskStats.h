// Disk traffic from /proc/diskstats, whole disks only: partitions would
// count the same bytes twice, and loop, RAM and mapper devices are not disks.
#ifndef ZENTREL_SYSMON_DISK_STATS_H
#define ZENTREL_SYSMON_DISK_STATS_H

#include "Traffic.h"

#include <set>
#include <string>

namespace tools::sysmon {

class DiskStats {
public:
    // The devices of /sys/block that sit on hardware (have a "device" entry).
    static std::set<std::string> WholeDisks(const std::string& sysBlock = "/sys/block");

    // Bytes read and written per whole disk.
    static Traffic::Counters Parse(const std::string& procDiskstats,
                                   const std::set<std::string>& wholeDisks);
};

} // namespace tools::sysmon

#endif
