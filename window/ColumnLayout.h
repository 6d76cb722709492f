// ColumnLayout: where the statistics windows go. Windows stand in columns on
// a grid of steps (the construction height plus 10): the first column's
// right edge at eight tenths of the screen's width, its top at a tenth of the
// screen's height; further columns one window width plus 10 to the left.
//
// A window takes as many steps as its height needs, in the first free run
// of steps from the top of the first column where it stays above the
// screen's bottom (a window taller than the screen takes a column's top). A
// window that grows pushes the windows below it down by whole steps; one
// pushed past the bottom goes to the next free run, and one that no longer
// fits at all to the first room for it, each on top as a new window.
//
// When no column has room, windows overlap as cards do: a new window goes on
// top, in a column, 24 px steps below the column's top, where it covers no
// other window's caption strip (the top 24 px of a window): on a window, 24
// px below its top, and no taller than the room above the next caption
// strip below. So every caption stays visible and no window lies wholly
// under another. When no such place is left, cards go further right, a strip
// at a time, where they cover the start of no caption (or of the fewest).
//
// No window is taller than the room below its top on the screen less 20 px
// (HeightLimit); its rows scroll instead.
//
// Thread-safe: windows are placed on the application's thread and leave it
// on their own. The mover, called with the layout's mutex held, must not
// wait for a window.
#ifndef ZENTREL_COLUMN_LAYOUT_H
#define ZENTREL_COLUMN_LAYOUT_H

#include <Point.h>
#include <Rect.h>

#include <functional>
#include <mutex>
#include <vector>

class ColumnLayout {
public:
    // Tells a window (by its key) to go to a new left-top corner, and with
    // `raise` on top of every other window.
    using Mover = std::function<void(const void* key, BPoint where, bool raise)>;

    explicit ColumnLayout(Mover mover);

    // Forgets every window and sets the grid up for windows of the given
    // construction size on `screen`.
    void Restart(BRect screen, float width, float height);
    // The left-top corner of a new window of that height.
    BPoint Place(const void* key, float height);
    // Where a new window of the construction height would go now.
    BPoint NextPlace() const;
    // A placed window's height changed: windows below it may move.
    void Resize(const void* key, float height);
    // The window leaves the column (moved elsewhere, or gone); its steps are free.
    void Leave(const void* key);
    bool Holds(const void* key) const;
    // The tallest a window whose top is at `top` may be: the room below it
    // on the screen less 20, for a card no more than reaches the caption
    // strip below it; never less than kLeastHeight.
    float HeightLimit(const void* key, float top) const;
    // The keys of the windows placed after this one (above it), oldest first.
    std::vector<const void*> Above(const void* key) const;

    // The strip at a window's top that no other window may cover.
    static constexpr float kCaptionStrip = 24;
    // The height of a window with its trace area and one row.
    static constexpr float kLeastHeight = 130.5f;
    // Room kept between a window's bottom and the screen's.
    static constexpr float kBottomMargin = 20;

private:
    struct Slot {
        const void* key;
        bool card; // placed over other windows, at `top`, not on a step
        int32 column;
        int32 step;
        int32 steps;
        float height;
        float top = 0;   // a card's
        int32 shift = 0; // a card's, to the right, in caption strips
    };

    int32 StepsFor(float height) const;
    BPoint Corner(const Slot& slot) const;
    bool Fits(int32 column, int32 step, float height) const;
    bool Free(int32 column, int32 step, int32 steps, const void* except) const;
    float ColumnLeft(int32 column) const;
    BRect Area(const Slot& slot, float height) const;
    BRect Caption(const Slot& slot, bool start) const;
    // How many other windows' caption strips (or their starts) a card of
    // that height would cover.
    int32 CoveredCaptions(const Slot& card, float height, bool starts) const;
    // How tall a card may be before it reaches the caption strip of a window
    // placed before `end` (all when null) below its top.
    float RoomAboveCaptions(const Slot& card, const Slot* end) const;
    float CardHeight(const Slot& card, const Slot* end) const;
    float ScreenRoom(float top) const;
    Slot FindRoom(const void* key, float height) const;
    Slot FindCardRoom(const void* key, float height) const;
    std::vector<Slot>::iterator Find(const void* key);
    void PushBelow(Slot grown);
    void Relocate(const void* key);

    Mover move_window;
    mutable std::mutex mutex;
    BRect screen_frame;
    BPoint origin;
    float window_width = 0;
    float window_height = 0;
    float step_height = 0;
    int32 columns = 1;
    std::vector<Slot> slots;
};

#endif
