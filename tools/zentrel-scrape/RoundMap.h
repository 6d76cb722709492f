// A map from names to values that starts empty every round (every scrape)
// without freeing: an entry of an earlier round stays, unseen, and is
// reused when its name comes again, so that a target whose names do not
// change allocates nothing after its first scrape. Names that keep changing
// fill it up to a bound, and then it is emptied for real.
#ifndef ZENTREL_SCRAPE_ROUND_MAP_H
#define ZENTREL_SCRAPE_ROUND_MAP_H

#include "StringMap.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tools::scrape {

template <typename Value> class RoundMap {
public:
    void NewRound()
    {
        if (fEntries.size() > 2 * fSetLastRound + kSlack) {
            fEntries.clear();
        }
        fSetLastRound = fSetThisRound;
        fSetThisRound = 0;
        fRound++;
    }

    // The value set in this round, or null.
    const Value* Find(std::string_view name) const
    {
        const auto found = fEntries.find(name);
        return found != fEntries.end() && found->second.round == fRound ? &found->second.value
                                                                        : nullptr;
    }

    // Sets the value for this round; false, changing nothing, when the
    // name has one in this round already.
    bool Add(std::string_view name, const Value& value)
    {
        auto found = fEntries.find(name);
        if (found == fEntries.end())
            found = fEntries.emplace(std::string(name), Entry{}).first;
        else if (found->second.round == fRound)
            return false;
        found->second = {value, fRound};
        fSetThisRound++;
        return true;
    }

private:
    static constexpr size_t kSlack = 1024;
    struct Entry {
        Value value{};
        size_t round = 0;
    };
    StringMap<Entry> fEntries;
    size_t fRound = 1;
    size_t fSetThisRound = 0;
    size_t fSetLastRound = 0;
};

} // namespace tools::scrape

#endif
