// Turns the lines of a feed into samples.
//
// Each line is columns, pairs or a JSON object: detected per line (a line
// starting with '{' is JSON, one starting with a number columns; one whose
// first token is name=value or name:value, with a name that is no number,
// is pairs; any other is columns), or forced. Blank lines and lines starting with '#' are skipped,
// a CR before the line's end is dropped.
//   columns: numbers separated by blanks, tabs, commas or semicolons, named
//            by ColumnNames; a line without numbers is a header line.
//   pairs:   name=value or name:value tokens separated by blanks or commas;
//            name and value may each be quoted, or the whole token.
//   json:    see JsonLine.
#ifndef ZENTREL_FEED_LINE_PARSER_H
#define ZENTREL_FEED_LINE_PARSER_H

#include "ColumnNames.h"
#include "JsonLine.h"
#include "LineSink.h"
#include "ProbeTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace tools::feed {

enum class LineFormat { Detect, Columns, Pairs, Json };

class LineParser {
public:
    // `names` name the columns when not empty.
    LineParser(ProbeTable* probes, LineFormat format, std::vector<std::string> names);

    void Parse(std::string_view line, LineSink* sink);

private:
    struct Pair {
        std::string_view name;
        std::string_view value;
    };

    LineFormat FormatOf(std::string_view line) const;
    struct Cell {
        std::string_view text;
        float value = 0;
        bool isNumber = false;
    };

    void ParseColumns(std::string_view line, LineSink* sink);
    bool StreamColumns(std::string_view line, LineSink* sink);
    void TakeCell(size_t column, const Cell& cell, LineSink* sink);
    void ParsePairs(std::string_view line, LineSink* sink);
    void ParsePair(std::string_view token, LineSink* sink);
    static bool SplitPair(std::string_view token, Pair* pair);

    ProbeTable* fProbes;
    const LineFormat fFormat;
    ColumnNames fColumns;
    JsonLine fJson;
    // The fields of the line in hand, kept for their room.
    std::vector<Cell> fCells;
};

} // namespace tools::feed

#endif
