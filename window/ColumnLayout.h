// ColumnLayout: where the statistics windows go. Windows stand in columns on
// a grid of steps (the construction height plus 10): the first column's
// right edge at eight tenths of the screen's width, its top at a tenth of the
// screen's height; further columns one window width plus 10 to the left.
//
// A window takes as many steps as its height needs, in the first free run
// of steps from the top of the first column where it stays above the
// screen's bottom (a window taller than the screen takes a column's top). A
// window that grows pushes the windows below it down by whole steps; one
// pushed past the bottom goes to the next free run. When no column has room,
// placing starts again at the first column, over the windows placed before.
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
    // Tells a window (by its key) to go to a new left-top corner.
    using Mover = std::function<void(const void* key, BPoint where)>;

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

private:
    struct Slot {
        const void* key;
        int32 layer; // how often placing had started again when it was placed
        int32 column;
        int32 step;
        int32 steps;
        float height;
    };

    int32 StepsFor(float height) const;
    BPoint Corner(const Slot& slot) const;
    bool Fits(int32 column, int32 step, float height) const;
    bool Free(int32 layer, int32 column, int32 step, int32 steps, const void* except) const;
    Slot FindRoom(const void* key, float height) const;
    std::vector<Slot>::iterator Find(const void* key);
    void PushBelow(const Slot& grown);
    void Relocate(Slot& slot);

    Mover fMover;
    mutable std::mutex fMutex;
    BRect fScreen;
    BPoint fOrigin;
    float fWidth = 0;
    float fHeight = 0;
    float fStep = 0;
    int32 fColumns = 1;
    std::vector<Slot> fSlots;
};

#endif
