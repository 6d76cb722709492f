// The header of a table: the names of its columns, the label of its section
// ("avg-cpu" for "avg-cpu:  %user %nice ..."), and what each column holds.
//
// A column is a key when its name is a known key ("CPU", "IFACE", "Device",
// "PID", "Command", ...; "CPU" beside a "PID" is where a task ran, a value)
// or when the first data row has text in it; a time when its header cell is
// a time (sar's header starts with one), its name is a time's (see
// TimeText), or the first data row has a time in it; else a value.
//
// A row matches the header when it has as many cells; a shorter row of
// aligned output matches when each cell ends (right-aligned) or starts
// (left-aligned) in the same character column as a name, in order.
#ifndef ZENTREL_FEED_TABLE_HEADER_H
#define ZENTREL_FEED_TABLE_HEADER_H

#include "RowCells.h"

#include <span>
#include <string>
#include <vector>

namespace tools::feed {

class TableHeader {
public:
    enum class Column { Value, Key, Time };

    TableHeader(std::span<const RowCell> cells, std::string label, bool delimited);

    static bool IsKeyName(std::string_view name);

    size_t Count() const { return fNames.size(); }
    const std::string& Name(size_t column) const { return fNames[column]; }
    const std::string& Label() const { return fLabel; }
    Column KindOf(size_t column) const { return fKinds[column]; }
    // The header column of 0-based value column `value`; Count() past them.
    size_t ColumnOfValue(size_t value) const;
    // The 0-based value column of header column `column`, a value's.
    size_t ValueOf(size_t column) const { return fValues[column]; }
    // Whether rows of numbers only can be read by position: no label, and
    // no column known to be anything but a value.
    bool Plain() const { return fPlain; }
    bool SameAs(const TableHeader& other) const
    {
        return fNames == other.fNames && fLabel == other.fLabel;
    }

    // The column of each cell of `row`; false when the row does not match.
    bool Match(std::span<const RowCell> row, bool delimited, std::vector<size_t>* columns) const;
    // Learns the key and time columns from the first data row, `columns` as
    // Match gave them; later rows change nothing.
    void Settle(std::span<const RowCell> row, const std::vector<size_t>& columns);
    // Marks the header settled with a row of numbers in every column.
    void SettlePlain() { fSettled = true; }
    bool Settled() const { return fSettled; }

private:
    static std::string CleanName(std::string_view text);
    void KindsChanged();

    std::vector<std::string> fNames;
    std::vector<Column> fKinds;
    std::vector<size_t> fValues;        // by column: how many values stand before it
    std::vector<size_t> fStarts, fEnds; // of the names, in aligned output
    std::string fLabel;
    bool fDelimited;
    bool fSettled = false;
    bool fPlain = true;
};

} // namespace tools::feed

#endif
