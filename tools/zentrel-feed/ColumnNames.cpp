/*
 * Turns value columns into names and names into probes. Rows without key and prefix use fProbes, a
 * cache by column that must be cleared whenever a column's name may change; other rows look their
 * name up each time.
 */
#include "ColumnNames.h"

namespace tools::feed {

ColumnNames::ColumnNames(std::vector<std::string> given) : fGiven(std::move(given)) {}

void ColumnNames::SetHeader(TableHeader header)
{
    // A repeated identical header keeps the probes already found.
    if (!fHeader || !fHeader->SameAs(header))
        fProbes.clear();
    fHeader = std::move(header);
}

void ColumnNames::EndSection()
{
    // Without a header the names do not depend on the section, so the cache stays valid.
    if (fHeader)
        fProbes.clear();
    fHeader.reset();
}

void ColumnNames::Settle(std::span<const RowCell> row, const std::vector<size_t>& columns)
{
    // Needs a current header, which is not checked here.
    if (fHeader->Settled())
        return;
    fHeader->Settle(row, columns);
    fProbes.clear();
}

std::string ColumnNames::NameOf(size_t column) const
{
    // With "a" and "" given, column 1 skips the header and becomes "2".
    if (column < fGiven.size() && !fGiven[column].empty())
        return fGiven[column];
    if (fGiven.empty() && fHeader) {
        const size_t named = fHeader->ColumnOfValue(column);
        if (named < fHeader->Count() && !fHeader->Name(named).empty())
            return fHeader->Name(named);
    }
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

int32 ColumnNames::ProbeOf(std::string_view key, std::string_view prefix, size_t column,
                           ProbeTable* probes)
{
    if (key.empty() && prefix.empty())
        return ProbeOf(column, probes);
    fName.assign(prefix);
    if (!prefix.empty())
        fName += '.';
    fName += NameOf(column);
    return probes->Find(key, fName);
}

} // namespace tools::feed
