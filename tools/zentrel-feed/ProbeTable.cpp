#include "ProbeTable.h"

#include "WireSizes.h"

#include <algorithm>
#include <array>

namespace {

// Fields of a 'stat' message that are no probes.
constexpr std::array<std::string_view, 3> kReservedNames = {"id", "pulse_rate", "window_position"};

std::string FieldNameFor(std::string_view name)
{
    std::string field(name);
    if (std::find(kReservedNames.begin(), kReservedNames.end(), name) != kReservedNames.end())
        field += '_';
    return field;
}

} // namespace

int32 ProbeTable::Find(std::string_view name)
{
    const auto known = fByName.find(name);
    if (known != fByName.end())
        return known->second;
    std::string field = FieldNameFor(name);
    if (field.size() > wire::kMaxNameLength || field.find('\0') != std::string::npos)
        return kNoProbe;
    const int32 probe = Count();
    fByName.emplace(std::string(name), probe);
    fFields.push_back(std::move(field));
    return probe;
}
