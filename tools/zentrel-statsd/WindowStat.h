// What one flush has for one window: the fields of its 'stat' message.
#ifndef ZENTREL_STATSD_WINDOW_STAT_H
#define ZENTREL_STATSD_WINDOW_STAT_H

#include <string>
#include <vector>

struct StatField {
    std::string name;
    float value = 0;
};

struct WindowStat {
    std::string id;
    std::vector<StatField> fields;
};

#endif
