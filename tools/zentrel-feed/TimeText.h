// What a column of times or dates looks like: times of day ("22:08:56",
// "9:05", "22:08:56.125"), dates ("2024-01-31", "12/24/26", "31.12.2024"),
// and ISO 8601 date-times ("2024-01-31T22:08:56Z", "2024-01-31 22:08:56+01:00").
// A column named like a time ("time", "timestamp", "ts", "epoch", or a saved
// CSV's "<name>.time") holds times even when they are plain numbers.
#ifndef ZENTREL_FEED_TIME_TEXT_H
#define ZENTREL_FEED_TIME_TEXT_H

#include <string_view>

namespace tools::feed {

bool IsTimeText(std::string_view text);
// "AM" or "PM" after a time of day, in any case.
bool IsMeridiem(std::string_view text);
bool IsTimeName(std::string_view name);

} // namespace tools::feed

#endif
