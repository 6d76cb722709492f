/*
 * Splits each interface line at its first colon and keeps two of the counters after it, the first
 * and the one at kSendColumn.
 */
#include "NetDev.h"

#include <sstream>

namespace tools::sysmon {

namespace {

// After the colon: receive bytes packets errs drop fifo frame compressed
// multicast, then transmit bytes ...
constexpr int kSendColumn = 8;

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

Traffic::Counters NetDev::Parse(const std::string& procNetDev)
{
    Traffic::Counters counters;
    std::istringstream in(procNetDev);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue; // the two header lines
        const std::string name = Trim(line.substr(0, colon));
        // Cutting at the colon first also handles a counter that follows it without a space.
        std::istringstream columns(line.substr(colon + 1));
        uint64_t values[kSendColumn + 1];
        int count = 0;
        // The bound is tested before the read, so nothing is written past the array. Fewer than
        // nine numbers leave count too low, and the line is skipped.
        while (count <= kSendColumn && columns >> values[count])
            count++;
        if (name.empty() || name == "lo" || count <= kSendColumn)
            continue;
        counters[name] = {values[0], values[kSendColumn]};
    }
    return counters;
}

} // namespace tools::sysmon
