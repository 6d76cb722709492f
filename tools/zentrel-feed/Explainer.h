// --explain: reads the first lines of the inputs as a feed would and prints
// how each was read (its format, the header and section it falls under,
// keys and time columns, the probe of each sample, what was skipped and
// why) on standard output, instead of sending anything.
#ifndef ZENTREL_FEED_EXPLAINER_H
#define ZENTREL_FEED_EXPLAINER_H

#include "FeedOptions.h"
#include "LineParser.h"
#include "LineSink.h"
#include "ProbeTable.h"

#include <cstdio>
#include <string>

namespace tools::feed {

class Explainer : private LineSink {
public:
    Explainer(const FeedOptions& options, std::FILE* out);

    // Explains up to options.explain lines; the exit status.
    int Run();

private:
    void Sample(int32 probe, float value) override;
    void BadToken(std::string_view token) override;
    void BadRow(const std::string& why) override;
    void Time(double seconds) override;
    void Note(std::string_view how) override;

    bool ExplainInput(const std::string& input);

    const FeedOptions& fOptions;
    std::FILE* fOut;
    ProbeTable fProbes;
    LineParser fParser;
    size_t fLines = 0;
};

} // namespace tools::feed

#endif
