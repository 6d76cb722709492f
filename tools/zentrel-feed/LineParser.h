// Turns the lines of a feed into samples.
//
// Each line is columns, pairs or JSON: detected per line (a line starting
// with '{' is JSON; one whose first token is name=value or name:value with
// a number for value and a name that is no number, or that holds a
// name=value token among other words, is pairs; any other is columns), or
// forced. Lines starting with '#' are skipped, a CR before the line's end is
// dropped; a blank line ends a section of a table.
//   columns: a line of numbers separated by blanks, tabs, commas or
//            semicolons is read by position, named by ColumnNames; any other
//            line is read by TableRows (headers, labels, keys, times).
//   pairs:   name=value or name:value tokens separated by blanks or commas;
//            name and value may each be quoted, or the whole token; a unit
//            glued to the value ("0.051ms") is dropped. Other words are
//            ignored, unless pairs are forced.
//   json:    see JsonLine; a value spread over lines is gathered first.
#ifndef ZENTREL_FEED_LINE_PARSER_H
#define ZENTREL_FEED_LINE_PARSER_H

#include "ColumnNames.h"
#include "JsonGatherer.h"
#include "JsonLine.h"
#include "LineSink.h"
#include "ProbeTable.h"
#include "TableRows.h"

#include <string>
#include <string_view>
#include <vector>

namespace tools::feed {

enum class LineFormat { Detect, Columns, Pairs, Json };

class LineParser {
public:
    // `names` name the value columns when not empty.
    LineParser(ProbeTable* probes, LineFormat format, std::vector<std::string> names);

    // With `explain`, the sink is told how each line is read (see LineSink::Note).
    void Explain(bool explain) { fExplain = explain; }
    // With `perKey`, each key of a table has its own window (see TableRows).
    void WindowPerKey(bool perKey) { fRows.WindowPerKey(perKey); }
    void Parse(std::string_view line, LineSink* sink);
    // The end of an input: a JSON value left unfinished is reported.
    void Finish(LineSink* sink);

private:
    struct Pair {
        std::string_view name;
        std::string_view value;
        bool equals = false; // split at '=', not ':'
    };

    LineFormat FormatOf(std::string_view line) const;
    bool StreamColumns(std::string_view line, LineSink* sink);
    void ParseJson(std::string_view line, LineSink* sink);
    void ParsePairs(std::string_view line, LineSink* sink);
    void ParsePair(std::string_view token, LineSink* sink);
    static bool SplitPair(std::string_view token, Pair* pair);
    static bool IsNumericPair(std::string_view token, Pair* pair, float* value);
    static bool PairValue(std::string_view text, float* value);
    void Note(std::string_view text, LineSink* sink) const;

    ProbeTable* fProbes;
    const LineFormat fFormat;
    ColumnNames fColumns;
    TableRows fRows;
    JsonGatherer fGatherer;
    JsonLine fJson;
    bool fExplain = false;
    // The numbers of the line in hand, kept for their room.
    std::vector<float> fValues;
};

} // namespace tools::feed

#endif
