/*
 * Decides for each line how it is read and passes it on. A line goes first to a JSON value still
 * being gathered, then is tried as blank, as a comment and as plain numbers; only what is left has
 * its format detected. Columns end in StreamColumns or TableRows, which share the names in
 * fColumns, pairs in ParsePair, and JSON in JsonLine once JsonGatherer has a whole value. Finish
 * must follow the last line, or an unfinished JSON value goes unreported.
 */
#include "LineParser.h"

#include "FieldSplitter.h"
#include "Number.h"
#include "TimeText.h"

#include <cctype>

namespace tools::feed {

LineParser::LineParser(ProbeTable* probes, LineFormat format, std::vector<std::string> names)
    : fProbes(probes), fFormat(format), fColumns(std::move(names)), fRows(&fColumns, probes)
{
}

void LineParser::Parse(std::string_view line, LineSink* sink)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // Comes before the tests for blank lines and '#', since such lines inside an open value belong
    // to it and must not end a table section.
    if (fGatherer.Gathering()) {
        ParseJson(line, sink);
        return;
    }
    size_t start = 0;
    while (start < line.size() && FieldSplitter::IsBlank(line[start]))
        start++;
    const std::string_view text = line.substr(start);
    if (text.empty()) {
        fColumns.EndSection();
        Note("a blank line: a section ends", sink);
        return;
    }
    if (text.front() == '#') {
        Note("a comment, skipped", sink);
        return;
    }
    // Most lines of a feed are data lines of numbers: they take one pass.
    const bool mayBeColumns =
        fFormat == LineFormat::Columns || (fFormat == LineFormat::Detect && text.front() != '{');
    // StreamColumns writes no notes, so it is passed over when explaining. When it returns false
    // it has sent nothing, and the line can be read again below.
    if (mayBeColumns && !fExplain && StreamColumns(text, sink))
        return;
    switch (FormatOf(text)) {
    case LineFormat::Json:
        ParseJson(text, sink);
        break;
    case LineFormat::Pairs:
        ParsePairs(text, sink);
        break;
    default:
        // Gets `line`, not `text`: display columns counted from the start of the line would shift
        // without its leading blanks.
        fRows.Parse(line, sink, fExplain);
    }
}

void LineParser::Finish(LineSink* sink)
{
    if (const size_t lines = fGatherer.Drop(); lines > 0)
        sink->BadRow("skipped a JSON value left unfinished after " + std::to_string(lines) +
                     " lines");
}

LineFormat LineParser::FormatOf(std::string_view line) const
{
    if (fFormat != LineFormat::Detect)
        return fFormat;
    // The line must not be empty; Parse has dealt with blank ones before this.
    if (line.front() == '{')
        return LineFormat::Json;
    FieldSplitter splitter(line, FieldSplitter::Style::Pairs);
    Pair pair;
    float value;
    std::string_view token;
    if (FieldSplitter::MayStartWithPair(line) && splitter.Next(&token) &&
        IsNumericPair(token, &pair, &value))
        return LineFormat::Pairs;
    // Past the first token only '=' makes a line pairs, so without one the rest need not be split:
    // "cpu load=3" is pairs, "cpu load:3" is columns.
    if (line.find('=') == std::string_view::npos)
        return LineFormat::Columns;
    while (splitter.Next(&token))
        if (IsNumericPair(token, &pair, &value) && pair.equals)
            return LineFormat::Pairs;
    return LineFormat::Columns;
}

// A line of numbers, nothing else, that the current header (if any) reads
// by position; its samples go as soon as it is read whole. False, having
// taken nothing, for any other line.
bool LineParser::StreamColumns(std::string_view line, LineSink* sink)
{
    FieldSplitter splitter(line, FieldSplitter::Style::Columns);
    fValues.clear();
    std::string_view text;
    float value;
    for (bool isNumber; splitter.NextNumber(&text, &value, &isNumber);) {
        if (!isNumber)
            return false;
        fValues.push_back(value);
    }
    if (fValues.empty() || !fColumns.TakesPlainRow(fValues.size()))
        return false;
    // Every probe is looked up before the first sample goes out. Returning false after a sample
    // would have the line read again by fRows, and that sample counted twice.
    for (size_t column = 0; column < fValues.size(); column++)
        if (fColumns.ProbeOf(column, fProbes) == ProbeTable::kNoProbe)
            return false;
    for (size_t column = 0; column < fValues.size(); column++)
        sink->Sample(fColumns.ProbeOf(column, fProbes), fValues[column]);
    return true;
}

void LineParser::ParseJson(std::string_view line, LineSink* sink)
{
    std::string_view value;
    // `value` may point into the gatherer's own text, so it is parsed at once, before another Add.
    switch (fGatherer.Add(line, &value)) {
    case JsonGatherer::Got::More:
        Note("JSON, gathered", sink);
        return;
    case JsonGatherer::Got::TooLong:
        sink->BadRow("skipped a JSON value longer than " + std::to_string(JsonGatherer::kMaxBytes) +
                     " bytes");
        return;
    case JsonGatherer::Got::Whole:
        Note("JSON", sink);
        fJson.Parse(value, fProbes, sink);
    }
}

void LineParser::ParsePairs(std::string_view line, LineSink* sink)
{
    Note("pairs", sink);
    FieldSplitter splitter(line, FieldSplitter::Style::Pairs);
    for (std::string_view token; splitter.Next(&token);)
        ParsePair(token, sink);
}

// Words other than pairs with a number are reported only when pairs are
// forced.
void LineParser::ParsePair(std::string_view token, LineSink* sink)
{
    Pair pair;
    float value;
    if (!IsNumericPair(token, &pair, &value)) {
        if (fFormat == LineFormat::Pairs)
            sink->BadToken(token);
        return;
    }
    // The quotes come off the name here, so "load"=3 and load=3 feed the same probe.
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
    // A colon does not end the search, because a later '=' wins: "a:b=3" is the name "a:b" with
    // the value 3.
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
    // No separator, or nothing before it. "load=3" in quotes lands here, as the loop skips quoted
    // text, and is split again without them. The size test ends the recursion: each round must
    // have taken a pair of quotes off.
    if (split == std::string_view::npos || split == 0) {
        const std::string_view inner = Unquoted(token);
        return inner.size() != token.size() && SplitPair(inner, pair);
    }
    pair->name = token.substr(0, split);
    pair->value = token.substr(split + 1);
    pair->equals = split == equals;
    return true;
}

// A pair whose name is no number or time and whose value is a number.
bool LineParser::IsNumericPair(std::string_view token, Pair* pair, float* value)
{
    float number;
    // The order matters: pair->name and pair->value are set only once SplitPair succeeds. The test
    // on the name keeps "3=4" from becoming a probe called "3". `pair` may be filled in even when
    // the result is false.
    return !IsTimeText(token) && SplitPair(token, pair) && !ParseNumber(pair->name, &number) &&
           PairValue(pair->value, value);
}

// A number, or a number and a unit glued to it ("0.051ms", "12%", "3kB/s").
bool LineParser::PairValue(std::string_view text, float* value)
{
    // The whole text is tried first, so that "inf" and "nan" are read as numbers and not stripped
    // as units.
    if (ParseNumber(text, value))
        return true;
    size_t end = text.size();
    const auto isUnit = [](unsigned char c) {
        return std::isalpha(c) || c == '%' || c == '/' || c >= 0x80;
    };
    // Walks back over the unit: "0.051ms" leaves "0.051" and "3kB/s" leaves "3". Bytes from 0x80
    // up count as unit too, which covers a UTF-8 "µs".
    while (end > 0 && isUnit(static_cast<unsigned char>(text[end - 1])))
        end--;
    const std::string_view number = text.substr(0, end);
    // "0x1f" is no zero with a unit.
    if (end == text.size() || (number == "0" && (text[end] == 'x' || text[end] == 'X')))
        return false;
    return ParseNumber(number, value);
}

void LineParser::Note(std::string_view text, LineSink* sink) const
{
    if (fExplain)
        sink->Note(text);
}

} // namespace tools::feed
