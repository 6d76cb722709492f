/*
 * Cuts a line into cells, each with its text, its kind and the display columns it spans. Split
 * picks a delimiter for the whole line and goes through SplitDelimited, or through SplitBlanks
 * when there is none; both hand each field to Add, which sorts it into a kind. Cell texts are
 * views into the line or into fUnquoted, so they last only as long as the line does and until the
 * next Split.
 */
#include "RowCells.h"

#include "FieldSplitter.h"
#include "Number.h"
#include "TimeText.h"

namespace tools::feed {

namespace {

// Display columns up to byte `offset` of `line`: UTF-8 continuation bytes
// take none, a tab runs to the next multiple of 8.
size_t ColumnAt(std::string_view line, size_t offset)
{
    size_t column = 0;
    for (size_t at = 0; at < offset && at < line.size(); at++) {
        const unsigned char c = static_cast<unsigned char>(line[at]);
        // A tab at column 2 moves to 8, and one at column 8 moves to 16.
        if (c == '\t')
            column = (column / 8 + 1) * 8;
        else if ((c & 0xc0) != 0x80)
            column++;
    }
    return column;
}

// Whether `field` is the rest of the time in `cell`: AM or PM after a time
// of day, or a time of day after a date ("2026-12-24 23:45:28").
bool ContinuesTime(const RowCell& cell, std::string_view field)
{
    if (cell.kind != RowCell::Kind::Time)
        return false;
    if (cell.text.find(':') != std::string_view::npos)
        return IsMeridiem(field);
    return field.find(':') != std::string_view::npos && IsTimeText(field);
}

// A number and a '%' after it, maybe after a blank ("35%", "30 %").
bool IsPercent(std::string_view text, float* value)
{
    if (!text.ends_with('%'))
        return false;
    // The value stays in percent: "35%" is 35, not 0.35.
    text.remove_suffix(1);
    if (text.ends_with(' '))
        text.remove_suffix(1);
    return ParseNumber(text, value);
}

} // namespace

const std::vector<RowCell>& RowCells::Split(std::string_view line)
{
    fCells.clear();
    fUnquoted.clear();
    // Room for the whole line up front: unquoted text is never longer than its field, so fUnquoted
    // does not reallocate while cells point into it.
    fUnquoted.reserve(line.size());
    fDelimiter = DelimiterOf(line);
    if (Delimited())
        SplitDelimited(line);
    else
        SplitBlanks(line);
    return fCells;
}

char RowCells::DelimiterOf(std::string_view line)
{
    bool quoted = false, semicolon = false, tab = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        if (quoted || c == '"')
            continue;
        // A comma outside quotes settles it at once, even after a semicolon or tab: "a;b,c" is
        // split at the comma.
        if (c == ',')
            return ',';
        semicolon = semicolon || c == ';';
        tab = tab || c == '\t';
    }
    return semicolon ? ';' : tab ? '\t' : '\0';
}

void RowCells::SplitDelimited(std::string_view line)
{
    // In a line split at tabs a tab is no blank, or empty cells would be swallowed.
    const auto blank = [this](char c) { return c != fDelimiter && FieldSplitter::IsBlank(c); };
    size_t at = 0;
    for (;;) {
        while (at < line.size() && blank(line[at]))
            at++;
        const size_t start = at;
        bool quoted = false;
        while (at < line.size() && (quoted || line[at] != fDelimiter)) {
            // A doubled quote flips this twice, so the field stays quoted after it.
            quoted = line[at] == '"' ? !quoted : quoted;
            at++;
        }
        size_t end = at;
        while (end > start && blank(line[end - 1]))
            end--;
        Add(Unquoted(line.substr(start, end - start)), ColumnAt(line, start), ColumnAt(line, end));
        // Tested after Add, so a delimiter at the end of the line still gives a last, empty cell:
        // "1,2," has three.
        if (at >= line.size())
            return;
        at++; // the delimiter
    }
}

void RowCells::SplitBlanks(std::string_view line)
{
    FieldSplitter splitter(line, FieldSplitter::Style::Columns);
    size_t column = 0, counted = 0; // ColumnAt(line, counted), kept as the line is walked
    for (std::string_view field; splitter.Next(&field);) {
        const size_t offset = size_t(field.data() - line.data());
        column += ColumnAt(line.substr(counted), offset - counted);
        counted = offset;
        const size_t end = column + ColumnAt(field, field.size());
        if (!fCells.empty() && ContinuesTime(fCells.back(), field)) {
            RowCell& time = fCells.back();
            // Stretches the cell over the blank and the new field, so "2026-12-24 23:45:28" is one
            // cell. Its text now holds a ':', so a PM that follows can join it too.
            time.text = line.substr(size_t(time.text.data() - line.data()),
                                    offset + field.size() - size_t(time.text.data() - line.data()));
            time.end = end;
            continue;
        }
        Add(field, column, end);
    }
}

// A field in CSV quotes without them, its doubled quotes single.
std::string_view RowCells::Unquoted(std::string_view field)
{
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return field;
    const size_t start = fUnquoted.size();
    for (size_t at = 1; at + 1 < field.size(); at++) {
        fUnquoted += field[at];
        // Skips the second quote of a pair: "a""b" in its outer quotes becomes a"b.
        if (field[at] == '"' && field[at + 1] == '"')
            at++;
    }
    return std::string_view(fUnquoted).substr(start);
}

void RowCells::Add(std::string_view text, size_t start, size_t end)
{
    RowCell cell;
    cell.text = text;
    cell.start = start;
    cell.end = end;
    // Numbers are tried before times, so a text that could be either is a number. feed::Unquoted
    // is spelled out because the member of that name hides it, and it takes single quotes off as
    // well.
    if (text.empty())
        cell.kind = RowCell::Kind::Empty;
    else if (ParseNumber(text, &cell.value) || IsPercent(text, &cell.value))
        cell.kind = RowCell::Kind::Number;
    else if (IsTimeText(feed::Unquoted(text)))
        cell.kind = RowCell::Kind::Time;
    else
        cell.kind = RowCell::Kind::Text;
    fCells.push_back(cell);
}

} // namespace tools::feed
