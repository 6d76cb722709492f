#include "LineParser.h"

#include "FieldSplitter.h"
#include "Number.h"

namespace tools::feed {

LineParser::LineParser(ProbeTable* probes, LineFormat format, std::vector<std::string> names)
    : fProbes(probes), fFormat(format), fColumns(std::move(names))
{
}

void LineParser::Parse(std::string_view line, LineSink* sink)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    size_t start = 0;
    while (start < line.size() && FieldSplitter::IsBlank(line[start]))
        start++;
    line.remove_prefix(start);
    if (line.empty() || line.front() == '#')
        return;
    // Most lines of a feed are data lines of numbers: they take one pass.
    const bool mayBeColumns =
        fFormat == LineFormat::Columns || (fFormat == LineFormat::Detect && line.front() != '{');
    if (mayBeColumns && !fColumns.HeaderPending() && StreamColumns(line, sink))
        return;
    switch (FormatOf(line)) {
    case LineFormat::Json:
        fJson.Parse(line, fProbes, sink);
        break;
    case LineFormat::Pairs:
        ParsePairs(line, sink);
        break;
    default:
        ParseColumns(line, sink);
    }
}

LineFormat LineParser::FormatOf(std::string_view line) const
{
    if (fFormat != LineFormat::Detect)
        return fFormat;
    if (line.front() == '{')
        return LineFormat::Json;
    if (!FieldSplitter::MayStartWithPair(line))
        return LineFormat::Columns;
    std::string_view first;
    FieldSplitter(line, FieldSplitter::Style::Pairs).Next(&first);
    Pair pair;
    float number;
    if (SplitPair(first, &pair) && !pair.value.empty() && !ParseNumber(pair.name, &number))
        return LineFormat::Pairs;
    return LineFormat::Columns;
}

void LineParser::ParseColumns(std::string_view line, LineSink* sink)
{
    fCells.clear();
    bool anyNumber = false;
    FieldSplitter splitter(line, FieldSplitter::Style::Columns);
    for (Cell cell; splitter.NextNumber(&cell.text, &cell.value, &cell.isNumber);) {
        anyNumber = anyNumber || cell.isNumber;
        fCells.push_back(cell);
    }
    if (!anyNumber) {
        std::vector<std::string_view> names;
        for (const Cell& cell : fCells)
            names.push_back(cell.text);
        fColumns.HeaderLine(names);
        return;
    }
    fColumns.DataLine(fCells.size());
    for (size_t column = 0; column < fCells.size(); column++)
        TakeCell(column, fCells[column], sink);
}

// A line that starts with a number is a data line of columns whatever
// follows; when no header waits for its first data line, its samples can go
// as they are read. False, having taken nothing, for any other line.
bool LineParser::StreamColumns(std::string_view line, LineSink* sink)
{
    FieldSplitter splitter(line, FieldSplitter::Style::Columns);
    Cell cell;
    if (!splitter.NextNumber(&cell.text, &cell.value, &cell.isNumber) || !cell.isNumber)
        return false;
    for (size_t column = 0;; column++) {
        TakeCell(column, cell, sink);
        if (!splitter.NextNumber(&cell.text, &cell.value, &cell.isNumber))
            return true;
    }
}

void LineParser::TakeCell(size_t column, const Cell& cell, LineSink* sink)
{
    if (cell.text.empty())
        return; // an empty cell holds no sample
    const int32 probe = cell.isNumber ? fColumns.ProbeOf(column, fProbes) : ProbeTable::kNoProbe;
    if (probe == ProbeTable::kNoProbe)
        sink->BadToken(cell.text);
    else
        sink->Sample(probe, cell.value);
}

void LineParser::ParsePairs(std::string_view line, LineSink* sink)
{
    FieldSplitter splitter(line, FieldSplitter::Style::Pairs);
    for (std::string_view token; splitter.Next(&token);)
        ParsePair(token, sink);
}

void LineParser::ParsePair(std::string_view token, LineSink* sink)
{
    Pair pair;
    float value;
    if (!SplitPair(token, &pair) || !ParseNumber(pair.value, &value)) {
        sink->BadToken(token);
        return;
    }
    const int32 probe = fProbes->Find(Unquoted(pair.name));
    if (probe == ProbeTable::kNoProbe)
        sink->BadToken(token);
    else
        sink->Sample(probe, value);
}

// Splits at the first '=' outside quotes, else at the first ':'; a token
// quoted as a whole is split inside its quotes.
bool LineParser::SplitPair(std::string_view token, Pair* pair)
{
    size_t equals = std::string_view::npos, colon = std::string_view::npos;
    for (size_t at = 0; at < token.size() && equals == std::string_view::npos;) {
        const char c = token[at];
        if (FieldSplitter::IsQuote(c)) {
            at = FieldSplitter::QuoteEnd(token, at);
            continue;
        }
        if (c == '=')
            equals = at;
        else if (c == ':' && colon == std::string_view::npos)
            colon = at;
        at++;
    }
    const size_t split = equals != std::string_view::npos ? equals : colon;
    if (split == std::string_view::npos || split == 0) {
        const std::string_view inner = Unquoted(token);
        return inner.size() != token.size() && SplitPair(inner, pair);
    }
    pair->name = token.substr(0, split);
    pair->value = token.substr(split + 1);
    return true;
}

} // namespace tools::feed
