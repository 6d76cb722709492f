// Feeds the inputs of a command line to the viewer: reads them line by line,
// parses the lines into samples and sends them in batches, a batch as soon
// as it holds --batch samples, --flush ms after its first sample, or is as
// large as one message can be, and whatever is left at the end. A send waits
// while the viewer is behind, so a fast producer is slowed by its pipe.
//
// Problems go to standard error, one line each: bad tokens and overlong
// lines (the first, then at most one per 10 s), unreadable inputs, and the
// viewer's going away, which ends the feed.
#ifndef ZENTREL_FEED_FEEDER_H
#define ZENTREL_FEED_FEEDER_H

#include "BatchSender.h"
#include "FeedOptions.h"
#include "LineParser.h"
#include "LineReader.h"
#include "LineSink.h"
#include "ProbeTable.h"
#include "ReportLimiter.h"
#include "SampleBatch.h"
#include "StopSignals.h"

#include <Messenger.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tools::feed {

class Feeder : private LineSink {
public:
    // `stops`, when given, end the feed after a last send. A message holds
    // at most `maxMessageBytes`, flattened.
    Feeder(const FeedOptions& options, std::unique_ptr<BMessenger> viewer, StopSignals* stops,
           size_t maxMessageBytes);

    // Feeds every input; the exit status.
    int Run();

private:
    using Clock = std::chrono::steady_clock;

    enum class Ending { None, BadToken, ViewerGone, TeeFailed, Stopped };

    void Sample(int32 probe, float value) override;
    void BadToken(std::string_view token) override;
    void BadRow(const std::string& why) override;
    void Time(double seconds) override;
    void EndRow();

    void FeedInput(const std::string& input);
    void FeedFrom(int fd);
    void TakeLines(LineReader* reader);
    void Tee(std::string_view bytes);
    int WaitMs() const;
    void SendIfDue();
    void Send();
    int Finish();
    bool ReportsBadInput(ReportLimiter* limiter);
    void ReportBadInput(const std::string& what, const ReportLimiter& limiter) const;
    void ReportUnreadable();
    void ReportGone() const;

    const FeedOptions& fOptions;
    StopSignals* const fStops;
    int fStopSignal = 0;
    ProbeTable fProbes;
    LineParser fParser;
    std::unique_ptr<SampleBatch> fBatch;
    BatchSender fSender;
    Clock::time_point fSendBy;      // of the batch's first sample
    std::optional<double> fRowTime; // of the line in hand
    Ending fEnding = Ending::None;
    bool fInputFailed = false;
    // The copy's reader closed: the viewer is fed to the end all the same.
    bool fTeeClosed = false;

    std::string fInputName; // of the input being read, for reports
    int64 fLineNumber = 0;
    ReportLimiter fBadTokens;
    ReportLimiter fBadRows;
    ReportLimiter fLongLines;
    int64 fLines = 0;
    int64 fSamples = 0;
    int64 fSkippedTokens = 0;
    int64 fSkippedLines = 0; // overlong, or read as no row
};

} // namespace tools::feed

#endif
