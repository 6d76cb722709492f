/*
 * Reads the kernel's memory lines into a map and splits the total into three parts that do not
 * overlap.
 */
#include "MemInfo.h"

#include <cstdint>
#include <map>
#include <sstream>

namespace tools::sysmon {

namespace {

std::map<std::string, uint64_t> ReadKilobytes(const std::string& text)
{
    std::map<std::string, uint64_t> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        uint64_t value = 0;
        // The key must end in a colon, which is cut off; a unit after the number is ignored.
        if (fields >> key >> value && key.size() > 1 && key.back() == ':')
            values[key.substr(0, key.size() - 1)] = value;
    }
    return values;
}

float Mebibytes(uint64_t kilobytes)
{
    return static_cast<float>(static_cast<double>(kilobytes) / 1024.0);
}

} // namespace

std::optional<StatGroup> MemInfo::Parse(const std::string& procMeminfo)
{
    std::map<std::string, uint64_t> kb = ReadKilobytes(procMeminfo);
    if (kb.count("MemTotal") == 0 || kb.count("MemFree") == 0)
        return std::nullopt;
    const uint64_t total = kb["MemTotal"];
    const uint64_t free = std::min(kb["MemFree"], total);
    // Keys that are absent count as 0. Both limits keep the unsigned subtraction below from
    // wrapping: total 1000, free 300 and 500 of caches leave 200 used.
    const uint64_t cached =
        std::min(kb["Buffers"] + kb["Cached"] + kb["SReclaimable"], total - free);
    const uint64_t used = total - free - cached;
    return StatGroup{
        "memory",
        {{"used", Mebibytes(used)}, {"cached", Mebibytes(cached)}, {"free", Mebibytes(free)}}};
}

} // namespace tools::sysmon
