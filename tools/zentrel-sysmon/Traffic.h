// Byte counters of devices (network interfaces, disks) and the rates
// between two samples of them.
#ifndef ZENTREL_SYSMON_TRAFFIC_H
#define ZENTREL_SYSMON_TRAFFIC_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace tools::sysmon {

class Traffic {
public:
    struct Bytes {
        uint64_t in = 0;  // received, read
        uint64_t out = 0; // sent, written
    };
    typedef std::map<std::string, Bytes> Counters;

    // KiB/s in and out, summed over the devices present in both samples. A
    // counter that went backwards (a device reset or replaced) adds nothing.
    static std::pair<float, float> Rates(const Counters& before, const Counters& after,
                                         double seconds);
};

} // namespace tools::sysmon

#endif
