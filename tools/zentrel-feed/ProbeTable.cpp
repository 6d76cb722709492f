/*
 * Maps each name, within its window, to a probe number and a field name that no other probe of
 * that window has. Find does all the work: it returns a known probe at once, and otherwise makes
 * every check before it changes a table, so a refused name leaves no trace.
 */
#include "ProbeTable.h"

#include "StatProtocol.h"
#include "WireSizes.h"

namespace tools::feed {

namespace {

std::string InWindow(std::string_view key, std::string_view name)
{
    // The NUL keeps key "a" with name "bc" apart from key "ab" with name "c".
    std::string held(key);
    held += '\0';
    held += name;
    return held;
}

} // namespace

int32 ProbeTable::Find(std::string_view key, std::string_view name)
{
    if (name.find('\0') != std::string_view::npos || key.find('\0') != std::string_view::npos)
        return kNoProbe;
    const std::string keyed = key.empty() ? std::string() : InWindow(key, name);
    const std::string_view held = key.empty() ? name : std::string_view(keyed);
    const auto known = fByName.find(held);
    if (known != fByName.end())
        return known->second;
    // Tested after the lookup, so a full window still serves the names it has.
    if (Full(key))
        return kNoProbe;
    // A reserved name, or one that an earlier name took as its field (vmstat's
    // "id" is "id_"), gets underscores until its field is a probe's own.
    std::string field(name);
    const auto taken = [&] {
        return fTakenFields.count(key.empty() ? field : InWindow(key, field)) != 0;
    };
    // If "id" came first and took "id_", a later column named "id_" gets "id__".
    while (stat_protocol::IsReservedField(field) || field == stat_protocol::kSampleTimeField ||
           taken())
        field += '_';
    if (field.size() > wire::kMaxNameLength)
        return kNoProbe;
    const int32 probe = Count();
    fByName.emplace(std::string(held), probe);
    fTakenFields.insert(key.empty() ? field : InWindow(key, field));
    fFields.push_back(std::move(field));
    fWindows.push_back(WindowFor(key));
    fProbesIn[size_t(fWindows.back())]++;
    return probe;
}

bool ProbeTable::Full(std::string_view key) const
{
    if (key.empty())
        return fProbesIn[0] >= fMaxPerWindow;
    const auto known = fWindowByKey.find(key);
    return known != fWindowByKey.end() && fProbesIn[size_t(known->second)] >= fMaxPerWindow;
}

int32 ProbeTable::WindowFor(std::string_view key)
{
    if (key.empty())
        return 0;
    const auto known = fWindowByKey.find(key);
    if (known != fWindowByKey.end())
        return known->second;
    // fKeys starts with the feed's own "", so the first key gets window 1; fProbesIn must grow in
    // step with fKeys.
    const int32 window = int32(fKeys.size());
    fWindowByKey.emplace(std::string(key), window);
    fKeys.emplace_back(key);
    fProbesIn.push_back(0);
    return window;
}

} // namespace tools::feed
