#include "ColumnLayout.h"

#include <algorithm>
#include <cmath>

namespace {

const float kGap = 10;
// Moves carry float rounding into a window's height: a step is full only
// when a window exceeds it by more than this.
const float kSlack = 1e-3f;

} // namespace

ColumnLayout::ColumnLayout(Mover mover) : fMover(std::move(mover)) {}

void ColumnLayout::Restart(BRect screen, float width, float height)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fScreen = screen;
    const float screenWidth = screen.right - screen.left;
    const float screenHeight = screen.bottom - screen.top;
    fOrigin = BPoint(screenWidth * 8 / 10 - width, screenHeight / 10);
    fWidth = width;
    fHeight = height;
    fStep = height + kGap;
    fColumns = 1;
    while (fOrigin.x - fColumns * (fWidth + kGap) >= screen.left)
        fColumns++;
    fSlots.clear();
}

BPoint ColumnLayout::Place(const void* key, float height)
{
    std::lock_guard<std::mutex> lock(fMutex);
    const Slot slot = FindRoom(key, height);
    fSlots.push_back(slot);
    return Corner(slot);
}

BPoint ColumnLayout::NextPlace() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return Corner(FindRoom(nullptr, fHeight));
}

void ColumnLayout::Resize(const void* key, float height)
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto slot = Find(key);
    if (slot == fSlots.end() || slot->height == height)
        return;
    slot->height = height;
    slot->steps = StepsFor(height);
    if (!Fits(slot->column, slot->step, height)) {
        Relocate(*slot);
        return;
    }
    PushBelow(*slot);
}

void ColumnLayout::Leave(const void* key)
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto slot = Find(key);
    if (slot != fSlots.end())
        fSlots.erase(slot);
}

bool ColumnLayout::Holds(const void* key) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return std::any_of(fSlots.begin(), fSlots.end(),
                       [key](const Slot& slot) { return slot.key == key; });
}

int32 ColumnLayout::StepsFor(float height) const
{
    if (!(fStep > 0))
        return 1;
    return std::max<int32>(1, int32(std::ceil((height + kGap - kSlack) / fStep)));
}

// The steps are added one by one, as the column has always grown, so that
// a step's top is the very float it has always been.
BPoint ColumnLayout::Corner(const Slot& slot) const
{
    BPoint corner(fOrigin.x - slot.column * (fWidth + kGap), fOrigin.y);
    for (int32 s = 0; s < slot.step; s++)
        corner.y = fStep + corner.y;
    return corner;
}

// A column's top always takes a window; further down it must end above the
// screen's bottom.
bool ColumnLayout::Fits(int32 column, int32 step, float height) const
{
    if (step == 0)
        return true;
    const Slot probe{nullptr, 0, column, step, 1, height};
    return Corner(probe).y + height <= fScreen.bottom + kSlack;
}

bool ColumnLayout::Free(int32 layer, int32 column, int32 step, int32 steps,
                        const void* except) const
{
    return std::none_of(fSlots.begin(), fSlots.end(), [&](const Slot& other) {
        return other.key != except && other.layer == layer && other.column == column &&
               other.step < step + steps && step < other.step + other.steps;
    });
}

ColumnLayout::Slot ColumnLayout::FindRoom(const void* key, float height) const
{
    const int32 steps = StepsFor(height);
    for (int32 layer = 0;; layer++) {
        for (int32 column = 0; column < fColumns; column++) {
            for (int32 step = 0; Fits(column, step, height); step++) {
                if (Free(layer, column, step, steps, key))
                    return Slot{key, layer, column, step, steps, height};
            }
        }
    }
}

std::vector<ColumnLayout::Slot>::iterator ColumnLayout::Find(const void* key)
{
    return std::find_if(fSlots.begin(), fSlots.end(),
                        [key](const Slot& slot) { return slot.key == key; });
}

// Moves the windows below `grown` in its column down by whole steps until
// none overlaps the one above it.
void ColumnLayout::PushBelow(const Slot& grown)
{
    std::vector<Slot*> below;
    for (Slot& slot : fSlots) {
        if (slot.key != grown.key && slot.layer == grown.layer && slot.column == grown.column &&
            slot.step >= grown.step)
            below.push_back(&slot);
    }
    std::sort(below.begin(), below.end(),
              [](const Slot* a, const Slot* b) { return a->step < b->step; });
    int32 end = grown.step + grown.steps;
    for (Slot* slot : below) {
        if (slot->step < end) {
            slot->step = end;
            if (!Fits(slot->column, slot->step, slot->height)) {
                Relocate(*slot);
                continue;
            }
            fMover(slot->key, Corner(*slot));
        }
        end = std::max(end, slot->step + slot->steps);
    }
}

void ColumnLayout::Relocate(Slot& slot)
{
    const Slot room = FindRoom(slot.key, slot.height);
    slot = room;
    fMover(slot.key, Corner(slot));
}
