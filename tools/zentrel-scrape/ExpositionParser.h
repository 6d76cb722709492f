// A streaming parser of the Prometheus text exposition format (0.0.4), and
// of OpenMetrics text where the two agree ("# EOF" ends the input). Each line
// becomes a call on the sink; a line that does not parse is reported and
// skipped, and parsing goes on with the next.
#ifndef ZENTREL_SCRAPE_EXPOSITION_PARSER_H
#define ZENTREL_SCRAPE_EXPOSITION_PARSER_H

#include "Exposition.h"
#include "RoundMap.h"

#include <string>
#include <string_view>
#include <vector>

namespace tools::scrape {

class ExpositionParser {
public:
    void Parse(std::string_view text, ExpositionSink& sink);

private:
    // Each returns the reason the line is malformed, or nullptr.
    const char* ParseLine(std::string_view line, ExpositionSink& sink, bool* ended);
    const char* ParseComment(std::string_view rest, ExpositionSink& sink, bool* ended);
    const char* ParseSample(std::string_view line, ExpositionSink& sink);
    const char* ParseLabels(const char*& p, const char* end);
    const char* ParseLabelValue(const char*& p, const char* end, size_t label);

    // Buffers kept from line to line so that a steady stream allocates nothing.
    std::vector<Label> fLabels;
    std::vector<std::string> fUnescaped; // per label, when its value had escapes
    std::vector<bool> fEscaped;          // per label
    RoundMap<bool> fTyped;               // names with a TYPE line in this text
    Sample fSample;
};

} // namespace tools::scrape

#endif
