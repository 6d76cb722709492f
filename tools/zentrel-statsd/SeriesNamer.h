// Where a line's values go: the window (the 'stat' message's "id") and the
// probe name in it.
//   myapp.queue.depth          -> window "myapp", probe "queue.depth"
//   requests                   -> window "statsd", probe "requests"
//   a.b|#window:w              -> window "w", probe "a.b"
//   --id NAME                  -> window NAME, probe the whole name
//   --tags, a.b|#z:1,y         -> window "a", probe "b{y,z=1}"
#ifndef ZENTREL_STATSD_SERIES_NAMER_H
#define ZENTREL_STATSD_SERIES_NAMER_H

#include "StatsdLine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::statsd {

class SeriesNamer {
public:
    static constexpr std::string_view kDefaultWindow = "statsd";
    // Tags make long names; beyond this a series would cost too much.
    static constexpr size_t kMaxTaggedLength = 1024;

    SeriesNamer(std::optional<std::string> id, bool tagsInNames);

    // Fills `window` and `probe`, views into the line or the namer valid
    // until the next call; null, or why the line cannot be placed.
    const char* Name(const StatsdLine& line, std::string_view* window, std::string_view* probe);

private:
    const char* ReadTags(std::string_view tags, std::string_view* windowTag);
    // The probe name with the tags appended, in fTagged.
    std::string_view WithTags(std::string_view probe);

    std::optional<std::string> fId;
    bool fTagsInNames;
    std::vector<std::string_view> fTags; // the other tags of the line in hand
    std::string fTagged;
};

} // namespace tools::statsd

#endif
