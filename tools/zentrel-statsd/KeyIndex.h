// Finds a number by its key: an open-addressing hash table that keeps each
// key's hash in its slot, so that a look-up touches one slot and one key.
// The hot path of every statsd line, hence not a node-based map.
#ifndef ZENTREL_STATSD_KEY_INDEX_H
#define ZENTREL_STATSD_KEY_INDEX_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::statsd {

class KeyIndex {
public:
    KeyIndex();

    // The number of `key`, if it was added.
    std::optional<size_t> Find(std::string_view key) const;
    // `key` must not be there yet.
    void Add(std::string_view key, size_t number);
    size_t Size() const { return fKeys.size(); }

    static constexpr size_t kGone = SIZE_MAX;
    // Gives every key the number `renumbered[number]`, and forgets the keys
    // whose new number is kGone.
    void Renumber(const std::vector<size_t>& renumbered);

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t entryPlusOne = 0; // 0: empty
    };

    static uint64_t Hash(std::string_view key);
    void Grow();
    // Places every entry again in `slots` slots.
    void Rebuild(size_t slots);
    void Place(uint64_t hash, size_t entry);

    std::vector<Slot> fSlots;       // a power of two, at most half full
    std::vector<std::string> fKeys; // by entry, in order of adding
    std::vector<size_t> fNumbers;   // by entry
};

} // namespace tools::statsd

#endif
