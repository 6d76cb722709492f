#include "ColumnLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const float kGap = 10;
// Moves carry float rounding into a window's height: a step is full only
// when a window exceeds it by more than this.
const float kSlack = 1e-3f;

} // namespace

ColumnLayout::ColumnLayout(Mover mover) : move_window(std::move(mover)) {}

void ColumnLayout::Restart(BRect screen, float width, float height)
{
    std::lock_guard<std::mutex> lock(mutex);
    screen_frame = screen;
    const float screenWidth = screen.right - screen.left;
    const float screenHeight = screen.bottom - screen.top;
    origin = BPoint(screenWidth * 8 / 10 - width, screenHeight / 10);
    window_width = width;
    window_height = height;
    step_height = height + kGap;
    columns = 1;
    while (origin.x - float(columns) * (window_width + kGap) >= screen.left)
        columns++;
    slots.clear();
}

BPoint ColumnLayout::Place(const void* key, float height)
{
    std::lock_guard<std::mutex> lock(mutex);
    const Slot slot = FindRoom(key, height);
    slots.push_back(slot);
    return Corner(slot);
}

BPoint ColumnLayout::NextPlace() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return Corner(FindRoom(nullptr, window_height));
}

void ColumnLayout::Resize(const void* key, float height)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto slot = Find(key);
    if (slot == slots.end() || slot->height == height)
        return;
    slot->height = height;
    slot->steps = StepsFor(height);
    if (!slot->card && !Fits(slot->column, slot->step, height)) {
        Relocate(key);
        return;
    }
    PushBelow(*slot);
}

void ColumnLayout::Leave(const void* key)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto slot = Find(key);
    if (slot != slots.end())
        slots.erase(slot);
}

bool ColumnLayout::Holds(const void* key) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(slots.begin(), slots.end(),
                       [key](const Slot& slot) { return slot.key == key; });
}

float ColumnLayout::HeightLimit(const void* key, float top) const
{
    std::lock_guard<std::mutex> lock(mutex);
    float limit = ScreenRoom(top);
    for (const Slot& slot : slots) {
        if (slot.key == key && slot.card)
            limit = std::min(limit, RoomAboveCaptions(slot, &slot));
    }
    return std::max(limit, kLeastHeight);
}

std::vector<const void*> ColumnLayout::Above(const void* key) const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<const void*> above;
    bool after = false;
    for (const Slot& slot : slots) {
        if (after)
            above.push_back(slot.key);
        after = after || slot.key == key;
    }
    return above;
}

float ColumnLayout::ScreenRoom(float top) const
{
    return screen_frame.bottom - kBottomMargin - top;
}

int32 ColumnLayout::StepsFor(float height) const
{
    if (!(step_height > 0))
        return 1;
    return std::max<int32>(1, int32(std::ceil((height + kGap - kSlack) / step_height)));
}

// The steps are added one by one, as the column has always grown, so that
// a step's top is the very float it has always been.
BPoint ColumnLayout::Corner(const Slot& slot) const
{
    BPoint corner(ColumnLeft(slot.column), origin.y);
    if (slot.card)
        return BPoint(corner.x + float(slot.shift) * kCaptionStrip, slot.top);
    for (int32 s = 0; s < slot.step; s++)
        corner.y = step_height + corner.y;
    return corner;
}

// A column's top always takes a window; further down it must end above the
// screen's bottom.
bool ColumnLayout::Fits(int32 column, int32 step, float height) const
{
    if (step == 0)
        return true;
    const Slot probe{nullptr, false, column, step, 1, height};
    return Corner(probe).y + height <= screen_frame.bottom + kSlack;
}

// No window on those steps, and no card's caption under them: a window in
// the grid is placed on top of the cards.
bool ColumnLayout::Free(int32 column, int32 step, int32 steps, const void* except) const
{
    const bool noWindow = std::none_of(slots.begin(), slots.end(), [&](const Slot& other) {
        return other.key != except && !other.card && other.column == column &&
               other.step < step + steps && step < other.step + other.steps;
    });
    if (!noWindow)
        return false;
    const Slot probe{nullptr, false, column, step, steps, 0};
    const float top = Corner(probe).y;
    return std::none_of(slots.begin(), slots.end(), [&](const Slot& other) {
        return other.key != except && other.card && other.column == column &&
               other.top + kCaptionStrip > top && other.top < top + float(steps) * step_height;
    });
}

float ColumnLayout::ColumnLeft(int32 column) const
{
    return origin.x - float(column) * (window_width + kGap);
}

// The window's rectangle at its place, `height` high.
BRect ColumnLayout::Area(const Slot& slot, float height) const
{
    const BPoint corner = Corner(slot);
    return BRect(corner.x, corner.y, corner.x + window_width, corner.y + height);
}

// A caption strip, or its start: as much of it from its left as a strip is high.
BRect ColumnLayout::Caption(const Slot& slot, bool start) const
{
    BRect strip = Area(slot, kCaptionStrip - 1);
    if (start)
        strip.right = strip.left + kCaptionStrip - 1;
    return strip;
}

int32 ColumnLayout::CoveredCaptions(const Slot& card, float height, bool starts) const
{
    const BRect area = Area(card, height);
    int32 covered = 0;
    for (const Slot& other : slots)
        covered += other.key != card.key && area.Intersects(Caption(other, starts));
    return covered;
}

float ColumnLayout::RoomAboveCaptions(const Slot& card, const Slot* end) const
{
    const BRect area = Area(card, std::numeric_limits<float>::max() / 4);
    float room = std::numeric_limits<float>::infinity();
    for (const Slot& other : slots) {
        if (&other == end)
            break;
        const BRect strip = Caption(other, false);
        if (other.key != card.key && strip.top > card.top && area.Intersects(strip))
            room = std::min(room, strip.top - 1 - card.top);
    }
    return room;
}

ColumnLayout::Slot ColumnLayout::FindRoom(const void* key, float height) const
{
    const int32 steps = StepsFor(height);
    for (int32 column = 0; column < columns; column++) {
        for (int32 step = 0; Fits(column, step, height); step++) {
            if (Free(column, step, steps, key))
                return Slot{key, false, column, step, steps, height};
        }
    }
    return FindCardRoom(key, height);
}

// The first place, column by column and top down in caption strips, where
// a card covers no caption. Failing that, cards go further right by a strip
// at a time, to the first place where they hide the start of no caption,
// else of the fewest.
ColumnLayout::Slot ColumnLayout::FindCardRoom(const void* key, float height) const
{
    Slot best{key, true, 0, 0, 1, height, origin.y};
    int32 fewest = std::numeric_limits<int32>::max();
    for (int32 shift = 0;
         shift == 0 ||
         ColumnLeft(0) + float(shift) * kCaptionStrip + window_width <= screen_frame.right + kSlack;
         shift++) {
        for (int32 column = 0; column < columns; column++) {
            for (float top = origin.y; ScreenRoom(top) >= kLeastHeight; top += kCaptionStrip) {
                const Slot card{key, true, column, 0, 1, height, top, shift};
                const int32 covered = CoveredCaptions(card, CardHeight(card, nullptr), shift > 0);
                if (covered == 0)
                    return card;
                if (covered < fewest) {
                    fewest = covered;
                    best = card;
                }
            }
        }
    }
    return best;
}

// A card's height: its own, no more than the screen's room and, where that
// leaves it a row, the room above the captions below it.
float ColumnLayout::CardHeight(const Slot& card, const Slot* end) const
{
    const float shown = std::max(std::min(card.height, ScreenRoom(card.top)), kLeastHeight);
    const float room = RoomAboveCaptions(card, end);
    return room >= kLeastHeight ? std::min(shown, room) : shown;
}

std::vector<ColumnLayout::Slot>::iterator ColumnLayout::Find(const void* key)
{
    return std::find_if(slots.begin(), slots.end(),
                        [key](const Slot& slot) { return slot.key == key; });
}

// Moves the windows below `grown` in its column down by whole steps until
// none overlaps the one above it.
void ColumnLayout::PushBelow(const Slot grown)
{
    if (grown.card)
        return; // a card's height is bounded by the strips below it
    // By key: a window that moves elsewhere changes the order of the slots.
    std::vector<std::pair<int32, const void*>> below;
    for (const Slot& slot : slots) {
        if (slot.key != grown.key && !slot.card && slot.column == grown.column &&
            slot.step >= grown.step)
            below.emplace_back(slot.step, slot.key);
    }
    std::sort(below.begin(), below.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    int32 end = grown.step + grown.steps;
    for (const auto& [step, key] : below) {
        Slot& slot = *Find(key);
        if (slot.step < end) {
            slot.step = end;
            if (!Fits(slot.column, slot.step, slot.height)) {
                Relocate(key);
                continue;
            }
            move_window(key, Corner(slot), false);
        }
        end = std::max(end, slot.step + slot.steps);
    }
}

// A window that no longer fits where it is goes to the first room for it,
// on top of the others as a new window does: the windows placed after it
// never cover the caption strip of a place found for it now.
void ColumnLayout::Relocate(const void* key)
{
    const auto slot = Find(key);
    const float height = slot->height;
    slots.erase(slot);
    slots.push_back(FindRoom(key, height));
    move_window(key, Corner(slots.back()), true);
}
