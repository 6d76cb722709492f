/*
 * Maps string keys to numbers by linear probing. Slots hold a hash and an entry position, while
 * keys and numbers lie in two parallel vectors in order of adding. Add and Renumber keep the table
 * at most half full, which is what ends the probing loops, and rebuild the slots from the keys
 * when its size changes.
 */
#include "KeyIndex.h"

#include <functional>

namespace tools::statsd {

namespace {

constexpr size_t kFirstSlots = 64;

} // namespace

KeyIndex::KeyIndex() : fSlots(kFirstSlots) {}

uint64_t KeyIndex::Hash(std::string_view key)
{
    return std::hash<std::string_view>()(key);
}

std::optional<size_t> KeyIndex::Find(std::string_view key) const
{
    const uint64_t hash = Hash(key);
    const size_t mask = fSlots.size() - 1;
    // Ends at an empty slot, of which at least half the table consists.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = fSlots[i];
        if (slot.entryPlusOne == 0)
            return std::nullopt;
        if (slot.hash == hash && fKeys[slot.entryPlusOne - 1] == key)
            return fNumbers[slot.entryPlusOne - 1];
    }
}

void KeyIndex::Add(std::string_view key, size_t number)
{
    // The 33rd key makes 66 > 64 and doubles the table to 128. Growing comes before the push, as
    // Rebuild places every key in fKeys and would otherwise place the new one twice.
    if ((fKeys.size() + 1) * 2 > fSlots.size())
        Grow();
    fKeys.emplace_back(key);
    fNumbers.push_back(number);
    Place(Hash(key), fKeys.size() - 1);
}

void KeyIndex::Grow()
{
    Rebuild(fSlots.size() * 2);
}

void KeyIndex::Renumber(const std::vector<size_t>& renumbered)
{
    size_t kept = 0;
    for (size_t entry = 0; entry < fKeys.size(); entry++) {
        const size_t number = renumbered[fNumbers[entry]];
        if (number == kGone)
            continue;
        // Skips moving a string onto itself, which could lose its text.
        if (kept != entry)
            fKeys[kept] = std::move(fKeys[entry]);
        fNumbers[kept++] = number;
    }
    fKeys.resize(kept);
    fNumbers.resize(kept);
    // The table shrinks with its keys: a burst of names leaves none behind.
    fKeys.shrink_to_fit();
    fNumbers.shrink_to_fit();
    size_t slots = kFirstSlots;
    // 32 kept keys fit in 64 slots; 33 need 128.
    while (kept * 2 > slots)
        slots *= 2;
    Rebuild(slots);
}

void KeyIndex::Rebuild(size_t slots)
{
    fSlots.assign(slots, Slot());
    fSlots.shrink_to_fit();
    for (size_t entry = 0; entry < fKeys.size(); entry++)
        Place(Hash(fKeys[entry]), entry);
}

void KeyIndex::Place(uint64_t hash, size_t entry)
{
    const size_t mask = fSlots.size() - 1;
    size_t i = hash & mask;
    while (fSlots[i].entryPlusOne != 0)
        i = (i + 1) & mask;
    fSlots[i] = {hash, uint32_t(entry + 1)};
}

} // namespace tools::statsd
