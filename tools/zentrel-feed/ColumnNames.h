// The names of the columns of data lines, and their probes.
//
// Names given by the user win. Else a header line (one without numbers)
// waits for the first data line that has as many fields and from then on
// names the columns, until another header takes its place; that way the
// second header line of vmstat names its columns, not the first. Columns
// without a name are named by their position: "1", "2", ...
#ifndef ZENTREL_FEED_COLUMN_NAMES_H
#define ZENTREL_FEED_COLUMN_NAMES_H

#include "ProbeTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::feed {

class ColumnNames {
public:
    explicit ColumnNames(std::vector<std::string> given);

    // A line of fields none of which is a number.
    void HeaderLine(const std::vector<std::string_view>& fields);
    bool HeaderPending() const { return fPending.has_value(); }
    // A data line of `fields` fields; comes before its samples.
    void DataLine(size_t fields);
    // The probe of 0-based `column` (kNoProbe when its name cannot be one).
    int32 ProbeOf(size_t column, ProbeTable* probes)
    {
        if (column < fProbes.size() && fProbes[column] != kUnresolved)
            return fProbes[column];
        return Resolve(column, probes);
    }

private:
    // Not yet looked up in the probe table.
    static constexpr int32 kUnresolved = -2;

    std::string NameOf(size_t column) const;
    int32 Resolve(size_t column, ProbeTable* probes);

    std::vector<std::string> fGiven;
    std::vector<std::string> fHeader;
    std::optional<std::vector<std::string>> fPending; // a header waiting for its data
    std::vector<int32> fProbes;                       // by column; resolved when first used
};

} // namespace tools::feed

#endif
