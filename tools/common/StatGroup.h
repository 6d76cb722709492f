// One 'stat' message's worth of statistics: the window's id and its named
// values, in the order the message carries them.
#ifndef ZENTREL_TOOLS_STAT_GROUP_H
#define ZENTREL_TOOLS_STAT_GROUP_H

#include <optional>
#include <string>
#include <vector>

class BMessage;

namespace tools {

struct StatField {
    std::string name;
    float value = 0;
};

struct StatGroup {
    std::string id;
    std::vector<StatField> fields;

    // The 'stat' message: "id", then "pulse_rate" when given, then one float
    // field per value.
    BMessage Message(std::optional<float> pulseRate = std::nullopt) const;
};

} // namespace tools

#endif
