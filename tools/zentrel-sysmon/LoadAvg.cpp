/*
 * Reads the three leading numbers of the text into one "load" group and ignores whatever follows
 * them.
 */
#include "LoadAvg.h"

#include <sstream>

namespace tools::sysmon {

std::optional<StatGroup> LoadAvg::Parse(const std::string& procLoadavg)
{
    std::istringstream in(procLoadavg);
    float one = 0;
    float five = 0;
    float fifteen = 0;
    if (!(in >> one >> five >> fifteen))
        return std::nullopt;
    return StatGroup{"load", {{"1min", one}, {"5min", five}, {"15min", fifteen}}};
}

} // namespace tools::sysmon
