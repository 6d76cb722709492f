// One JSON object (a line, or the lines JsonGatherer put together): every
// numeric member is a sample of the probe of its name, names of nested
// objects joined with '.' ({"cpu":{"user":3}} is "cpu.user"), every number
// of an array of numbers one sample; strings, booleans, null, and objects or
// arrays inside arrays give none. The bare words NaN, Infinity and -Infinity
// count as numbers.
//
// A text that is not one well-formed object gives no sample at all but one
// bad token: the text from where it goes wrong.
#ifndef ZENTREL_FEED_JSON_LINE_H
#define ZENTREL_FEED_JSON_LINE_H

#include "LineSink.h"
#include "ProbeTable.h"

#include <string>
#include <string_view>

namespace tools::feed {

class JsonLine {
public:
    void Parse(std::string_view line, ProbeTable* probes, LineSink* sink);

private:
    // Nesting deeper than this is refused rather than recursed into.
    static constexpr int kMaxDepth = 64;

    bool Walk(bool emit);
    bool Object(int depth, bool emit);
    bool Array(int depth, bool emit);
    bool Value(int depth, bool emit, bool inArray);
    bool Bare(bool emit);
    bool String(std::string* text);
    bool Escape(std::string* text);
    bool Expect(char c);
    void SkipBlanks();

    std::string_view fLine;
    size_t fAt = 0;
    std::string fPath; // the dotted name of the value being read
    ProbeTable* fProbes = nullptr;
    LineSink* fSink = nullptr;
};

} // namespace tools::feed

#endif
