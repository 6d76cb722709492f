#include "ProbeTable.h"

#include "WireSizes.h"

#include <algorithm>
#include <array>

namespace {

// Fields of a 'stat' message that are no probes.
constexpr std::array<std::string_view, 3> kReservedNames = {"id", "pulse_rate", "window_position"};

bool IsReserved(std::string_view name)
{
    return std::find(kReservedNames.begin(), kReservedNames.end(), name) != kReservedNames.end();
}

} // namespace

int32 ProbeTable::Find(std::string_view name)
{
    const auto known = fByName.find(name);
    if (known != fByName.end())
        return known->second;
    // A reserved name, or one that an earlier name took as its field (vmstat's
    // "id" is "id_"), gets underscores until its field is a probe's own.
    std::string field(name);
    while (IsReserved(field) || fTakenFields.count(field) != 0)
        field += '_';
    if (field.size() > wire::kMaxNameLength || field.find('\0') != std::string::npos)
        return kNoProbe;
    const int32 probe = Count();
    fByName.emplace(std::string(name), probe);
    fTakenFields.insert(field);
    fFields.push_back(std::move(field));
    return probe;
}
