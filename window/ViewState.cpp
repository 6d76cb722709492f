/*
 * Turns clicks and wheel notches into the span of time the traces show. Each call gets the
 * history's limits from its caller, and a following span is measured back from the newest sample
 * when asked, so it slides along as samples arrive. Whatever ends in a fixed span goes through
 * Fix, which keeps it within those limits.
 */
#include "ViewState.h"

#include <algorithm>
#include <cmath>

namespace {

// The end of a span that shows the newest sample in its last column.
double EndAt(double newest)
{
    return newest + 1;
}

} // namespace

double ViewState::End(const History& history) const
{
    return kind == kFixed ? fixed_end : EndAt(history.newest);
}

double ViewState::Begin(const History& history) const
{
    return End(history) - span;
}

double ViewState::Clamped(double wanted, const History& history)
{
    // A short history can span less than finest; the max keeps the clamp's lower bound from
    // passing its upper one.
    const double widest = std::max(EndAt(history.newest) - history.oldest, history.finest);
    return std::clamp(wanted, history.finest, widest);
}

// A fixed span inside the history where it fits, else at its end.
void ViewState::Fix(double begin, double wanted, const History& history)
{
    span = Clamped(wanted, history);
    const double last = EndAt(history.newest) - span;
    // When the span is wider than the history, last lies before oldest and would be an invalid
    // bound for clamp, so the span simply ends at the newest sample.
    begin = last < history.oldest ? last : std::clamp(begin, history.oldest, last);
    fixed_end = begin + span;
    kind = kFixed;
}

void ViewState::Click(const History& history)
{
    switch (kind) {
    case kLive:
        paused_end = EndAt(history.newest);
        paused_span = history.live;
        kind = kPaused;
        break;
    case kPaused:
        kind = kLive;
        break;
    case kFollowing:
        Fix(Begin(history), span, history);
        break;
    case kFixed:
        kind = kFollowing;
        break;
    }
}

void ViewState::Zoom(double notches, double at, const History& history)
{
    const double factor = std::exp2(notches);
    switch (kind) {
    case kLive:
        span = Clamped(history.live * factor, history);
        kind = kFollowing;
        return;
    case kFollowing:
        span = Clamped(span * factor, history);
        return;
    case kPaused:
        // The paused traces' span becomes a fixed time view first.
        fixed_end = paused_end;
        span = paused_span;
        kind = kFixed;
        break;
    case kFixed:
        break;
    }
    // The time under the pointer keeps its column: with begin 0, span 8000, at 0.25 and one notch
    // in, the pointer is at 2000, the span becomes 4000 and begins at 1000.
    const double begin = fixed_end - span;
    const double pointer = begin + std::clamp(at, 0.0, 1.0) * span;
    const double wanted = Clamped(span * factor, history);
    Fix(pointer - std::clamp(at, 0.0, 1.0) * wanted, wanted, history);
}

void ViewState::Pan(double notches, const History& history)
{
    if (kind == kPaused) {
        fixed_end = paused_end;
        span = paused_span;
    } else if (kind == kLive) {
        fixed_end = EndAt(history.newest);
        span = history.live;
    } else if (kind == kFollowing) {
        fixed_end = EndAt(history.newest);
    }
    // Two notches on a span of 8000 move it by 2000.
    Fix(fixed_end - span + notches * span / 8, span, history);
}
