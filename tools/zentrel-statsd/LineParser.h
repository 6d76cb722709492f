// Splits statsd lines and reads their numbers. Every function returns null
// on success and otherwise a short reason for the line being malformed.
#ifndef ZENTREL_STATSD_LINE_PARSER_H
#define ZENTREL_STATSD_LINE_PARSER_H

#include "StatsdLine.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tools::statsd {

class LineParser {
public:
    // Longer names are refused: they would make unreadable probe rows.
    static constexpr size_t kMaxNameLength = 255;
    // Smaller sample rates are refused: a counter divided by one would
    // overflow the viewer's floats after a few lines.
    static constexpr double kMinSampleRate = 1e-6;

    // `line` holds no newline.
    static const char* Parse(std::string_view line, StatsdLine* out);
    // The numbers of a counter, gauge or timer line, all or none.
    static const char* ParseNumbers(const StatsdLine& line, std::vector<StatsdNumber>* out);
    // A set line's members: none may be empty.
    static const char* CheckMembers(const StatsdLine& line);

private:
    // `badByte`: the name holds a control character or a '|'.
    static const char* ParseName(std::string_view name, bool badByte);
    static const char* ParseType(std::string_view type, MetricType* out);
    static const char* ParseSection(std::string_view section, StatsdLine* out, bool* seenRate,
                                    bool* seenTags);
    static const char* ParseRate(std::string_view rate, double* out);
    static const char* ParseNumber(std::string_view text, bool signIsDelta, StatsdNumber* out);
};

} // namespace tools::statsd

#endif
