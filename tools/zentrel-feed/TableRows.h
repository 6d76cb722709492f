// Reads the lines of a table that are not plain numbers: header lines,
// labelled rows, rows with keys, times or text, and lines of words.
//
// - A line without numbers is a header line; one that starts with a label
//   ("avg-cpu:") opens a section of that label.
// - A row that starts with a label ("Mem:") has its values named
//   "<label>.<column>"; a label and one number ("MemTotal: 16 kB") is the
//   probe of the label; rows labelled "Average:" repeat what came before and
//   are skipped.
// - A row that matches the header (see TableHeader) gives one sample per
//   number in a value column, named after the row's label or section's,
//   its keys joined with '.', and the column: "vda.r/s", "1234.bash.%usr";
//   or, a window per key, the keys name the window and the rest the probe.
// - A row that does not match is a line of words when it holds more words
//   than numbers (a banner, a summary) and is skipped; any other is
//   reported and skipped, never read by position.
// - A row without a header is read by position.
// - The time cells of a row give the time of its samples (see LineSink).
#ifndef ZENTREL_FEED_TABLE_ROWS_H
#define ZENTREL_FEED_TABLE_ROWS_H

#include "ColumnNames.h"
#include "LineSink.h"
#include "ProbeTable.h"
#include "RowCells.h"
#include "TimeText.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools::feed {

class TableRows {
public:
    TableRows(ColumnNames* names, ProbeTable* probes) : fNames(names), fProbes(probes) {}

    // Each key's rows go to a window of their own, their names without it.
    void WindowPerKey(bool perKey) { fWindowPerKey = perKey; }

    // `line` keeps its leading blanks, for aligned output. With `explain`,
    // `sink` is told how the line was read.
    void Parse(std::string_view line, LineSink* sink, bool explain);

private:
    static bool IsLabel(const RowCell& cell);
    static bool IsUnitPair(std::span<const RowCell> rest);
    static bool IsWords(std::span<const RowCell> row);
    void Header(std::span<const RowCell> names, std::string_view label);
    void ExplainHeader(std::string_view label, LineSink* sink) const;
    void Row(std::span<const RowCell> row, std::string_view label, LineSink* sink);
    void MatchedRow(std::span<const RowCell> row, std::string_view label, LineSink* sink);
    void PositionalRow(std::span<const RowCell> row, std::string_view label, LineSink* sink);
    // The sample of a cell, or its report; `probe` names it.
    template <typename ProbeOf> static void Take(const RowCell& cell, LineSink* sink, ProbeOf probe)
    {
        if (cell.kind == RowCell::Kind::Empty)
            return; // an empty cell holds no sample
        const int32 found = cell.kind == RowCell::Kind::Number ? probe() : ProbeTable::kNoProbe;
        if (found == ProbeTable::kNoProbe)
            sink->BadToken(cell.text);
        else
            sink->Sample(found, cell.value);
    }
    void Note(std::string_view text, LineSink* sink) const;
    void AddTime(const RowCell& cell);
    void SendTime(LineSink* sink);

    ColumnNames* fNames;
    ProbeTable* fProbes;
    RowCells fCells;
    std::vector<size_t> fColumns; // the header column of each cell of a matched row
    std::string fPrefix;
    std::string fKey; // of the row's window, with --window-per-key
    // The time of the row in hand, from its time cells.
    TimeParts fTimeParts;
    std::optional<double> fEpoch;
    bool fWindowPerKey = false;
    bool fExplain = false;
};

} // namespace tools::feed

#endif
