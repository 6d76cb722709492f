/*
 * Turns the text of /proc/stat into busy percentages per processor and for all together. The
 * kernel's counters only accumulate, so one reading says nothing about the present load: Parse
 * reads each text into times, and Busy compares two such lists by name.
 */
#include "CpuStat.h"

#include <algorithm>
#include <sstream>

namespace tools::sysmon {

namespace {

// user nice system idle, then (newer kernels) iowait irq softirq steal; the
// guest columns are already counted in user and nice.
constexpr size_t kRequiredColumns = 4;
constexpr size_t kUsedColumns = 8;

bool ParseLine(const std::string& line, CpuStat::Times& times)
{
    std::istringstream in(line);
    std::string label;
    in >> label;
    // Takes the summary line and the numbered processors; other lines are skipped.
    if (label.rfind("cpu", 0) != 0)
        return false;
    std::vector<uint64_t> columns;
    uint64_t value = 0;
    while (columns.size() < kUsedColumns && in >> value)
        columns.push_back(value);
    if (columns.size() < kRequiredColumns)
        return false;
    // Older kernels give fewer columns; the zeros make columns[4] valid to read.
    columns.resize(kUsedColumns, 0);
    // Waiting for input or output counts as idle. "cpu0 100 0 50 800 50" gives total 1000, idle
    // 850 and busy 150.
    const uint64_t idle = columns[3] + columns[4];
    times.name = label == "cpu" ? "total" : label;
    times.total = 0;
    for (uint64_t column : columns)
        times.total += column;
    times.busy = times.total - idle;
    return true;
}

const CpuStat::Times* FindTimes(const std::vector<CpuStat::Times>& list, const std::string& name)
{
    auto found = std::find_if(list.begin(), list.end(),
                              [&name](const CpuStat::Times& times) { return times.name == name; });
    // Points into the list, so it holds only while the list is unchanged.
    return found != list.end() ? &*found : nullptr;
}

float Percent(const CpuStat::Times& before, const CpuStat::Times& after)
{
    // Counters that went backwards (a processor brought back online) say nothing.
    if (after.total <= before.total || after.busy < before.busy)
        return 0.0f;
    // From busy 150 of 1000 to 200 of 1200 is 50 of 200, or 25 percent. If the idle columns
    // shrink, busy can grow by more than total, which the clamp holds at 100.
    const double busy = static_cast<double>(after.busy - before.busy);
    const double total = static_cast<double>(after.total - before.total);
    return static_cast<float>(std::clamp(100.0 * busy / total, 0.0, 100.0));
}

} // namespace

std::vector<CpuStat::Times> CpuStat::Parse(const std::string& procStat)
{
    std::vector<Times> all;
    std::istringstream in(procStat);
    std::string line;
    while (std::getline(in, line)) {
        Times times;
        if (ParseLine(line, times))
            all.push_back(times);
    }
    return all;
}

StatGroup CpuStat::Busy(const std::vector<Times>& before, const std::vector<Times>& after)
{
    StatGroup group{"cpu", {}};
    for (const Times& now : after) {
        // A processor missing from the earlier reading is left out, not shown as 0; an empty
        // earlier list gives no fields.
        if (const Times* then = FindTimes(before, now.name))
            group.fields.push_back({now.name, Percent(*then, now)});
    }
    return group;
}

} // namespace tools::sysmon
