// One 'stat' message's worth of statistics: the id and its named values.
#ifndef ZENTREL_SYSMON_STAT_GROUP_H
#define ZENTREL_SYSMON_STAT_GROUP_H

#include <string>
#include <utility>
#include <vector>

struct StatGroup {
    std::string id;
    std::vector<std::pair<std::string, float>> fields;
};

#endif
