// ViewState: what a statistics window's traces show. Live: each probe's own
// trace (scroll, all or average). Paused: the traces as they were when the
// window paused, while samples keep arriving. A time view, where x is time:
// following (the span ends at the newest sample, "last 30 s") or fixed
// (a span of the history that stays put, paused). Times are milliseconds
// since the epoch; a span is [begin, end).
#ifndef ZENTREL_VIEW_STATE_H
#define ZENTREL_VIEW_STATE_H

class ViewState {
public:
    enum Kind { kLive, kPaused, kFollowing, kFixed };

    // What the window holds, for the limits of zoom and pan.
    struct History {
        double oldest = 0; // the oldest sample's time
        double newest = 0; // the newest sample's time
        double finest = 1; // the narrowest span: one sample per pixel column
        // The span the live traces show now (scroll: their recent samples).
        double live = 1;
    };

    Kind Current() const { return kind; }
    bool Paused() const { return kind == kPaused || kind == kFixed; }
    bool TimeView() const { return kind == kFollowing || kind == kFixed; }
    // The span a time view shows.
    double Begin(const History& history) const;
    double End(const History& history) const;

    // A click: pauses, or goes live again (a time view keeps its span).
    void Click(const History& history);
    void BackToLive() { kind = kLive; }
    // The wheel, `notches` toward the user (zoom out, x2 each) or away (in),
    // with the pointer at `at` (0 the left column, 1 the right): while live
    // it sets how much recent time shows, else it zooms around the pointer.
    void Zoom(double notches, double at, const History& history);
    // Pans by an eighth of the span a notch (toward the user: later), and
    // pauses.
    void Pan(double notches, const History& history);

private:
    void Fix(double begin, double span, const History& history);
    static double Clamped(double span, const History& history);

    Kind kind = kLive;
    double span = 0;       // of a time view
    double fixed_end = 0;  // of a fixed view
    double paused_end = 0; // the newest time when the live traces paused
    double paused_span = 0;
};

#endif
