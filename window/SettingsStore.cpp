/*
 * Pairs a recency list with an index of iterators into it, so that finding an id or moving it to
 * the front needs no walk through the list. The setters check their arguments, have Front find or
 * make the entry, and write through the pointer it returns; those that can restore a default end
 * with DropIfEmpty, which looks at the front entry alone. Entries must enter and leave both
 * containers together, or the index would hold dangling iterators.
 */
#include "SettingsStore.h"

#include "MessageCodes.h"

#include <algorithm>

void SettingsStore::Load(const std::vector<RememberedWindow>& windows)
{
    order.clear();
    by_id.clear();
    for (const RememberedWindow& window : windows) {
        if (by_id.size() == most_ids)
            break;
        // For an id given twice the first one wins, as the more recently seen. Skipped windows use
        // up none of the most_ids places.
        if (window.Empty() || !SettingsFile::FitsText(window.id) || by_id.count(window.id) != 0)
            continue;
        order.push_back(window);
        by_id[window.id] = std::prev(order.end());
    }
}

const RememberedWindow* SettingsStore::Find(const std::string& id) const
{
    auto found = by_id.find(id);
    return found == by_id.end() ? nullptr : &*found->second;
}

bool SettingsStore::Touch(const std::string& id)
{
    auto found = by_id.find(id);
    if (found == by_id.end() || found->second == order.begin())
        return false;
    // Splicing relinks the node without copying it, so the iterator held in by_id stays valid.
    order.splice(order.begin(), order, found->second);
    return true;
}

RememberedWindow* SettingsStore::Front(const std::string& id)
{
    if (!SettingsFile::FitsText(id))
        return nullptr;
    if (by_id.count(id) != 0) {
        Touch(id);
        return &order.front();
    }
    if (order.size() == most_ids) {
        // The index entry goes first, because its key is read from the window that pop_back
        // destroys.
        by_id.erase(order.back().id);
        order.pop_back();
    }
    order.push_front(RememberedWindow());
    order.front().id = id;
    by_id[id] = order.begin();
    return &order.front();
}

void SettingsStore::DropIfEmpty()
{
    if (!order.empty() && order.front().Empty()) {
        by_id.erase(order.front().id);
        order.pop_front();
    }
}

bool SettingsStore::SetPlace(const std::string& id, float x, float y)
{
    if (!SettingsFile::FitsPosition(x, y))
        return false;
    RememberedWindow* window = Front(id);
    if (window == nullptr)
        return false;
    window->placed = true;
    window->x = x;
    window->y = y;
    return true;
}

bool SettingsStore::SetScale(const std::string& id, int32 scale)
{
    // Scale 0 for an unknown id is refused before Front runs, which would otherwise make an entry
    // and perhaps evict another just to store a default.
    if (scale < 0 || scale > 2 || (scale == 0 && by_id.count(id) == 0))
        return false;
    RememberedWindow* window = Front(id);
    if (window == nullptr)
        return false;
    window->scale = scale;
    DropIfEmpty();
    return true;
}

bool SettingsStore::SetMode(const std::string& id, const std::string& probe, uint32 mode)
{
    if (!SettingsFile::FitsText(probe) || !IsModeCode(mode) ||
        (mode == MODE_SCROLL && by_id.count(id) == 0))
        return false;
    RememberedWindow* window = Front(id);
    if (window == nullptr)
        return false;
    auto& modes = window->modes;
    auto found = std::find_if(modes.begin(), modes.end(),
                              [&](const auto& entry) { return entry.first == probe; });
    // MODE_SCROLL is kept as the absence of an entry, so going back to it erases the probe's entry
    // and may leave the window empty for DropIfEmpty.
    if (mode == MODE_SCROLL && found != modes.end())
        modes.erase(found);
    else if (found != modes.end())
        found->second = mode;
    else if (mode != MODE_SCROLL && modes.size() < SettingsFile::kMostModes)
        modes.emplace_back(probe, mode);
    DropIfEmpty();
    return true;
}

std::vector<RememberedWindow> SettingsStore::Windows() const
{
    return std::vector<RememberedWindow>(order.begin(), order.end());
}
