/*
 * Looks windows up through a one-entry cache in front of a map, and separately collects notices of
 * ended windows under a lock until TakeEnded hands them over.
 */
#include "WindowIndex.h"

ZentrelWin* WindowIndex::Find(std::string_view id)
{
    if (last != nullptr && id == last_id)
        return last;
    auto found = by_id.find(std::string(id));
    if (found == by_id.end())
        return nullptr;
    last_id = id;
    last = found->second;
    return last;
}

void WindowIndex::Add(const std::string& id, ZentrelWin* window)
{
    by_id[id] = window;
    last_id = id;
    last = window;
}

bool WindowIndex::Forget(const std::string& id, const ZentrelWin* window)
{
    auto found = by_id.find(id);
    // An id may by now belong to a newer window, which a late notice about the old one must not
    // remove.
    if (found == by_id.end() || found->second != window)
        return false;
    by_id.erase(found);
    // Otherwise Find would go on returning the removed window from the cache.
    if (window == last)
        last = nullptr;
    return true;
}

void WindowIndex::Ended(const std::string& id, const ZentrelWin* window)
{
    std::lock_guard<std::mutex> guard(ended_lock);
    ended.emplace_back(id, window);
    any_ended.store(true, std::memory_order_release);
}

std::vector<std::pair<std::string, const ZentrelWin*>> WindowIndex::TakeEnded()
{
    // Looked at on every message: the lock only when there is news.
    if (!any_ended.load(std::memory_order_acquire))
        return {};
    std::lock_guard<std::mutex> guard(ended_lock);
    any_ended.store(false, std::memory_order_relaxed);
    return std::exchange(ended, {});
}
