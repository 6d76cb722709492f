// The names of the value columns of data lines, and their probes.
//
// Names given by the user win. Else the header of the current section names
// the columns, until a blank line or another header line ends the section.
// Value columns without a name are named by their position among the
// values: "1", "2", ... A row's prefix (its label, its section's label, its
// keys) goes before the name: "Mem.used", "vda.r/s".
#ifndef ZENTREL_FEED_COLUMN_NAMES_H
#define ZENTREL_FEED_COLUMN_NAMES_H

#include "ProbeTable.h"
#include "TableHeader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::feed {

class ColumnNames {
public:
    explicit ColumnNames(std::vector<std::string> given);

    void SetHeader(TableHeader header);
    void EndSection();
    TableHeader* Header() { return fHeader ? &*fHeader : nullptr; }

    // Whether a row of `count` numbers and nothing else is read by position,
    // each value under ProbeOf(its column).
    bool TakesPlainRow(size_t count)
    {
        if (!fHeader)
            return true;
        if (!fHeader->Plain() || fHeader->Count() != count)
            return false;
        fHeader->SettlePlain();
        return true;
    }
    // The probe of the value in 0-based value column `column` of a row
    // without prefix (kNoProbe when its name cannot be one).
    int32 ProbeOf(size_t column, ProbeTable* probes)
    {
        if (column < fProbes.size() && fProbes[column] != kUnresolved)
            return fProbes[column];
        return Resolve(column, probes);
    }
    // The probe of value column `column` in a row with `prefix`, in the
    // window of `key` (see ProbeTable).
    int32 ProbeOf(std::string_view key, std::string_view prefix, size_t column, ProbeTable* probes);
    // Settles the header with its first data row (see TableHeader::Settle).
    void Settle(std::span<const RowCell> row, const std::vector<size_t>& columns);

private:
    // Not yet looked up in the probe table.
    static constexpr int32 kUnresolved = -2;

    std::string NameOf(size_t column) const;
    int32 Resolve(size_t column, ProbeTable* probes);

    std::vector<std::string> fGiven;
    std::optional<TableHeader> fHeader;
    std::vector<int32> fProbes; // by value column, without prefix; resolved when first used
    std::string fName;          // room for a prefixed name
};

} // namespace tools::feed

#endif
