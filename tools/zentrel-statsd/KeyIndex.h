// Finds a number by its key: an open-addressing hash table that keeps each
// key's hash beside its number, so that a look-up touches one slot and one
// key. The hot path of every statsd line, hence not a node-based map.
#ifndef ZENTREL_STATSD_KEY_INDEX_H
#define ZENTREL_STATSD_KEY_INDEX_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KeyIndex {
public:
    KeyIndex();

    // The number of `key`, if it was added.
    std::optional<size_t> Find(std::string_view key) const;
    // Gives `key`, not yet added, the next number: 0, 1, 2...
    size_t Add(std::string_view key);
    size_t Size() const { return fKeys.size(); }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t numberPlusOne = 0; // 0: empty
    };

    static uint64_t Hash(std::string_view key);
    void Grow();
    void Place(uint64_t hash, size_t number);

    std::vector<Slot> fSlots; // a power of two, at most half full
    std::vector<std::string> fKeys;
};

#endif
