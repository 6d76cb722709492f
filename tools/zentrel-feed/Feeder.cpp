/*
 * Drives the feed: bytes read from an input are copied out if --tee asks for it, cut into lines
 * and parsed, and the parser calls back into this object with samples, times and bad input.
 * Samples gather in fBatch, which goes to the sender when it is full, large enough or due. fEnding
 * is the shared state that stops the loops, and Finish turns it into the exit status. Probes,
 * parser and batch live across inputs, so one batch may hold samples of several files.
 */
#include "Feeder.h"

#include "ExitStatus.h"

#include "TerminalText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tools::feed {

namespace {

const char* const kStandardInput = "-";

} // namespace

// Two batches are made, one to fill here and one for the sender, so that filling can go on after a
// batch is handed over. The parser keeps the address of fProbes, which is declared before it and
// so is built first and destroyed last.
Feeder::Feeder(const FeedOptions& options, std::unique_ptr<BMessenger> viewer, StopSignals* stops,
               size_t maxMessageBytes)
    : fOptions(options), fStops(stops), fProbes(options.maxProbes),
      fParser(&fProbes, options.format, options.names),
      fBatch(std::make_unique<SampleBatch>(options.id, maxMessageBytes)),
      fSender(std::move(viewer), options.window,
              std::make_unique<SampleBatch>(options.id, maxMessageBytes))
{
    fParser.WindowPerKey(options.windowPerKey);
}

int Feeder::Run()
{
    for (const std::string& input : fOptions.inputs) {
        FeedInput(input);
        if (fEnding != Ending::None)
            break;
    }
    return Finish();
}

void Feeder::FeedInput(const std::string& input)
{
    const bool standard = input == kStandardInput;
    fInputName = standard ? "stdin" : input;
    const int fd = standard ? STDIN_FILENO : open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // An input that cannot be opened does not end the feed: the next one is still read, and
        // only the exit status remembers it.
        ReportUnreadable();
        return;
    }
    FeedFrom(fd);
    // Runs however the reading ended, since the parser may still hold something to deliver. It
    // comes before the next input so that nothing is carried over unfinished.
    fParser.Finish(this);
    if (!standard)
        close(fd);
}

void Feeder::FeedFrom(int fd)
{
    LineReader reader(fd, fOptions.maxLine);
    for (;;) {
        // The wait is bounded by the batch's deadline, so samples go out on time even when the
        // input falls silent.
        const LineReader::Filled filled =
            reader.Read(WaitMs(), fStops != nullptr ? fStops->Fd() : -1);
        if (filled == LineReader::Filled::Failed) {
            ReportUnreadable();
            return;
        }
        if (filled == LineReader::Filled::Stopped) {
            fStopSignal = fStops->Signal();
            fEnding = Ending::Stopped;
            return;
        }
        if (fOptions.tee && !fTeeClosed)
            Tee(reader.LastRead());
        // Comes before the test for the end, so the lines of the last read are still taken. After
        // a failed tee they are parsed too, as TakeLines stops only for a bad token or a lost
        // viewer.
        TakeLines(&reader);
        SendIfDue();
        if (filled == LineReader::Filled::End || fEnding != Ending::None)
            return;
    }
}

void Feeder::TakeLines(LineReader* reader)
{
    std::string_view line;
    for (LineReader::Got got; (got = reader->Next(&line)) != LineReader::Got::Nothing;) {
        fLines++;
        fLineNumber = reader->LineNumber();
        if (got == LineReader::Got::Line) {
            fParser.Parse(line, this);
            // Set only if the parser gave a time for this line; it must be cleared before the next
            // line, which may have none.
            if (fRowTime.has_value())
                EndRow();
        } else {
            fSkippedLines++;
            if (ReportsBadInput(&fLongLines))
                ReportBadInput("skipped a line longer than --max-line", fLongLines);
        }
        // A bad token or a lost viewer ends the feed after this line; its
        // tee'd bytes are out already.
        if (fEnding == Ending::BadToken || fEnding == Ending::ViewerGone)
            return;
    }
}

void Feeder::Tee(std::string_view bytes)
{
    // A write may take only part of the bytes, so the rest is tried again. An interrupted write is
    // simply repeated.
    while (!bytes.empty() && !fTeeClosed && fEnding == Ending::None) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(size_t(written));
        } else if (errno == EPIPE) {
            fTeeClosed = true;
        } else if (errno == EAGAIN) {
            // Standard output may be non-blocking; waiting here without limit avoids a busy loop
            // and slows the feed to the pace of the copy's reader.
            pollfd writable{STDOUT_FILENO, POLLOUT, 0};
            poll(&writable, 1, -1);
        } else if (errno != EINTR) {
            std::fprintf(stderr, "zentrel-feed: cannot write standard output: %s\n",
                         std::strerror(errno));
            fEnding = Ending::TeeFailed;
        }
    }
}

void Feeder::Sample(int32 probe, float value)
{
    if (fEnding == Ending::BadToken || fEnding == Ending::ViewerGone)
        return;
    if (!fBatch->Add(fProbes, probe, value)) {
        Send(); // full: it goes as it is
        if (fEnding == Ending::ViewerGone)
            return;
        fBatch->Add(fProbes, probe, value);
    }
    // The first sample of a batch sets the deadline and later ones do not move it, so a steady
    // trickle cannot put off the send. With --flush at 20 ms, no sample is due later than 20 ms
    // after the first.
    if (fBatch->Count() == 1)
        fSendBy = Clock::now() + std::chrono::milliseconds(fOptions.flushMs);
    fSamples++;
    if (fBatch->Count() >= fOptions.batch)
        Send();
}

void Feeder::BadToken(std::string_view token)
{
    // With --strict the first bad token sets this ending, so the others on the same line are
    // neither counted nor reported.
    if (fEnding == Ending::BadToken)
        return;
    fSkippedTokens++;
    // A flood of bad tokens is mostly held back: the text is made only for
    // the ones reported.
    if (ReportsBadInput(&fBadTokens))
        ReportBadInput("skipped '" + TerminalText(token) + "'", fBadTokens);
}

void Feeder::BadRow(const std::string& why)
{
    if (fEnding == Ending::BadToken)
        return;
    fSkippedLines++;
    if (ReportsBadInput(&fBadRows))
        ReportBadInput(why, fBadRows);
}

// Till the batch is due; without limit while it is empty.
int Feeder::WaitMs() const
{
    if (fBatch->Count() == 0)
        return -1;
    // Rounded up: with 0.4 ms left, rounding down would give a wait of 0 and spin until the batch
    // is due. A deadline already passed gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(fSendBy - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

void Feeder::SendIfDue()
{
    if (fBatch->Count() > 0 && Clock::now() >= fSendBy)
        Send();
}

void Feeder::Send()
{
    if (fEnding == Ending::ViewerGone || fBatch->Count() == 0)
        return;
    if (!fSender.Hand(&fBatch)) {
        fEnding = Ending::ViewerGone;
        ReportGone();
    } else if (fRowTime.has_value()) {
        fBatch->RowTime(*fRowTime); // the rest of the row goes in the next batch
    }
}

void Feeder::Time(double seconds)
{
    // Kept beside the batch because a row can be split: if a send falls in the middle of it, Send
    // gives the same time to the next batch.
    fRowTime = seconds;
    fBatch->RowTime(seconds);
}

void Feeder::EndRow()
{
    fRowTime.reset();
    fBatch->EndRow();
}

// Sends the rest, writes everything out, and makes sure the viewer was
// still there to take it.
int Feeder::Finish()
{
    Send();
    const bool delivered = fSender.Finish();
    // A last send can succeed just before the viewer quits, so it is looked up afresh by its
    // signature, but only if anything was sent. The first test keeps the loss from being reported
    // twice.
    if (fEnding != Ending::ViewerGone &&
        (!delivered || (fSender.SentAny() && !BMessenger(fOptions.signature.c_str()).IsValid()))) {
        fEnding = Ending::ViewerGone;
        ReportGone();
    }
    if (fOptions.verbose) {
        std::fprintf(stderr,
                     "zentrel-feed: %lld lines, %lld samples, %lld skipped tokens, %lld skipped "
                     "lines\n",
                     static_cast<long long>(fLines), static_cast<long long>(fSamples),
                     static_cast<long long>(fSkippedTokens), static_cast<long long>(fSkippedLines));
    }
    switch (fEnding) {
    case Ending::ViewerGone:
        return kExitViewerGone;
    case Ending::BadToken:
    case Ending::TeeFailed:
        return kExitRefused;
    case Ending::Stopped:
        return ExitForSignal(fStopSignal);
    default:
        // Reached when no ending was set; an unreadable input counts only here, so a stop signal
        // or a lost viewer decides the status first.
        return fInputFailed ? kExitRefused : kExitDone;
    }
}

// Whether bad input is reported now: as `limiter` allows; with --strict,
// always, and the feed ends.
bool Feeder::ReportsBadInput(ReportLimiter* limiter)
{
    if (!fOptions.strict)
        return limiter->Occurred(Clock::now());
    // Overlong lines and bad rows come through here as well, so this ending stands for any bad
    // input under --strict.
    fEnding = Ending::BadToken;
    return true;
}

void Feeder::ReportBadInput(const std::string& what, const ReportLimiter& limiter) const
{
    std::string held;
    if (limiter.Held() > 0)
        held = " (" + std::to_string(limiter.Held()) + " more since the last report)";
    std::fprintf(stderr, "zentrel-feed: %s:%lld: %s%s%s\n", fInputName.c_str(),
                 static_cast<long long>(fLineNumber), what.c_str(), held.c_str(),
                 fOptions.strict ? "; stopping (--strict)" : "");
}

// Reads errno, so it must be called directly after the call that failed.
void Feeder::ReportUnreadable()
{
    std::fprintf(stderr, "zentrel-feed: cannot read %s: %s\n", fInputName.c_str(),
                 std::strerror(errno));
    fInputFailed = true;
}

void Feeder::ReportGone() const
{
    std::fprintf(stderr, "zentrel-feed: the viewer went away (at %s:%lld); stopping\n",
                 fInputName.c_str(), static_cast<long long>(fLineNumber));
}

} // namespace tools::feed
