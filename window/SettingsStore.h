// SettingsStore: the remembered windows in memory, at most `most` ids, in
// the order they were last seen (a window opened for the id, or one of its
// settings changed); the least recently seen is dropped first. An id whose
// settings are all back to a new window's is dropped too. Ids and probe
// names too long for the settings file are not remembered.
//
// Not thread-safe: it is the application's, on its own thread.
#ifndef ZENTREL_SETTINGS_STORE_H
#define ZENTREL_SETTINGS_STORE_H

#include "RememberedWindow.h"
#include "SettingsFile.h"

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class SettingsStore {
public:
    explicit SettingsStore(size_t most = SettingsFile::kMostIds) : most_ids(most) {}

    // Everything remembered is replaced by `windows`, the most recently seen first.
    void Load(const std::vector<RememberedWindow>& windows);
    const RememberedWindow* Find(const std::string& id) const;
    // The id was seen; true when that changed the order.
    bool Touch(const std::string& id);

    // Each true when something changed.
    bool SetPlace(const std::string& id, float x, float y);
    bool SetScale(const std::string& id, int32 scale);
    bool SetMode(const std::string& id, const std::string& probe, uint32 mode);

    // The most recently seen first.
    std::vector<RememberedWindow> Windows() const;
    size_t Count() const { return order.size(); }

private:
    // The window of `id`, first in the order, made when missing; null when
    // the id is too long to remember.
    RememberedWindow* Front(const std::string& id);
    // Drops the first window if it holds nothing. A change back to the
    // default makes no window for an id not remembered.
    void DropIfEmpty();

    size_t most_ids;
    std::list<RememberedWindow> order; // the most recently seen first
    std::unordered_map<std::string, std::list<RememberedWindow>::iterator> by_id;
};

#endif
