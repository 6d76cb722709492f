#include "ColumnNames.h"

#include "Number.h"

namespace tools::feed {

ColumnNames::ColumnNames(std::vector<std::string> given) : fGiven(std::move(given)) {}

void ColumnNames::HeaderLine(const std::vector<std::string_view>& fields)
{
    fPending.emplace();
    for (std::string_view field : fields)
        fPending->emplace_back(Unquoted(field));
}

void ColumnNames::DataLine(size_t fields)
{
    if (!fPending.has_value() || fPending->size() != fields)
        return;
    if (fGiven.empty() && *fPending != fHeader) {
        fHeader = std::move(*fPending);
        fProbes.clear();
    }
    fPending.reset();
}

std::string ColumnNames::NameOf(size_t column) const
{
    const std::vector<std::string>& names = fGiven.empty() ? fHeader : fGiven;
    if (column < names.size() && !names[column].empty())
        return names[column];
    return std::to_string(column + 1);
}

int32 ColumnNames::Resolve(size_t column, ProbeTable* probes)
{
    if (column >= fProbes.size())
        fProbes.resize(column + 1, kUnresolved);
    if (fProbes[column] == kUnresolved)
        fProbes[column] = probes->Find(NameOf(column));
    return fProbes[column];
}

} // namespace tools::feed
