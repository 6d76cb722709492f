// Where the samples and the bad tokens of parsed lines go.
#ifndef ZENTREL_FEED_LINE_SINK_H
#define ZENTREL_FEED_LINE_SINK_H

#include <SupportDefs.h>

#include <string>
#include <string_view>

namespace tools::feed {

class LineSink {
public:
    virtual ~LineSink() = default;

    // One sample of a probe of the ProbeTable, in input order.
    virtual void Sample(int32 probe, float value) = 0;
    // A token of a data line that gives no sample: not a number, or a name
    // that no probe can have.
    virtual void BadToken(std::string_view token) = 0;
    // A data line that gives no sample at all, and why.
    virtual void BadRow(const std::string& why) = 0;
    // When the samples of the row that follow were taken, in seconds since
    // the epoch: the row's time column; before them.
    virtual void Time(double) {}
    // How a line was read, before its samples; only when the parser explains.
    virtual void Note(std::string_view) {}
};

} // namespace tools::feed

#endif
