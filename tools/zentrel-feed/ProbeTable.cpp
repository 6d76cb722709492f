#include "ProbeTable.h"

#include "StatProtocol.h"
#include "WireSizes.h"

namespace tools::feed {

int32 ProbeTable::Find(std::string_view name)
{
    const auto known = fByName.find(name);
    if (known != fByName.end())
        return known->second;
    // A reserved name, or one that an earlier name took as its field (vmstat's
    // "id" is "id_"), gets underscores until its field is a probe's own.
    std::string field(name);
    while (stat_protocol::IsReservedField(field) || fTakenFields.count(field) != 0)
        field += '_';
    if (field.size() > wire::kMaxNameLength || field.find('\0') != std::string::npos)
        return kNoProbe;
    const int32 probe = Count();
    fByName.emplace(std::string(name), probe);
    fTakenFields.insert(field);
    fFields.push_back(std::move(field));
    return probe;
}

} // namespace tools::feed
