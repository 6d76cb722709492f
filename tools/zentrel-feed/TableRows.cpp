/*
 * Sorts a split line into a summary, a header, a label with its number, or a data row, and hands
 * the samples, times and reports to the sink. Header lines are stored in the shared ColumnNames,
 * where later rows look them up. A data row is gone through twice: first for its keys and times,
 * then for its values, since a sample's name and time must be known before it is sent. The time
 * cells collect in members that SendTime empties for the next row.
 */
#include "TableRows.h"

#include "Number.h"

#include <chrono>

namespace tools::feed {

namespace {

// Without the colon, which Parse has cut off by the time it compares.
constexpr std::string_view kSummaryLabel = "Average";

void AppendPart(std::string_view part, std::string* prefix)
{
    if (!prefix->empty())
        *prefix += '.';
    *prefix += part;
}

} // namespace

void TableRows::Parse(std::string_view line, LineSink* sink, bool explain)
{
    fExplain = explain;
    // The cells, and the label cut from them, are views that last until the next Split, so
    // whatever outlives the line has to be copied.
    const std::vector<RowCell>& cells = fCells.Split(line);
    if (cells.empty())
        return;
    std::span<const RowCell> rest(cells);
    std::string_view label;
    if (IsLabel(cells.front())) {
        label = cells.front().text.substr(0, cells.front().text.size() - 1);
        rest = rest.subspan(1);
    }
    // Tested before the numbers are counted, as a summary line with names only would otherwise
    // replace the table's header.
    if (label == kSummaryLabel) {
        Note("a summary row (Average:), skipped", sink);
        return;
    }
    size_t numbers = 0;
    for (const RowCell& cell : rest)
        numbers += cell.kind == RowCell::Kind::Number ? 1 : 0;
    if (numbers == 0) {
        Header(rest, label);
    } else if (!label.empty() && IsUnitPair(rest)) {
        Note("a label and its number", sink);
        Take(rest.front(), sink, [&] { return fProbes->Find(label); });
    } else {
        Row(rest, label, sink);
    }
    // Comes after Header has stored the names, because ExplainHeader reads them back from there
    // and needs a header to be set.
    if (fExplain && numbers == 0)
        ExplainHeader(label, sink);
}

void TableRows::ExplainHeader(std::string_view label, LineSink* sink) const
{
    const TableHeader& header = *fNames->Header();
    std::string names;
    for (size_t column = 0; column < header.Count(); column++) {
        const TableHeader::Column kind = header.KindOf(column);
        names += " [" + header.Name(column) +
                 (kind == TableHeader::Column::Key    ? " (key)"
                  : kind == TableHeader::Column::Time ? " (time)"
                                                      : "") +
                 "]";
    }
    sink->Note("a header of " + std::to_string(header.Count()) + " names" +
               (label.empty() ? "" : ", opening section " + std::string(label)) + ":" + names);
}

// A text cell ending in ':' that is no key's name ("Device:").
bool TableRows::IsLabel(const RowCell& cell)
{
    // A lone ':' is no label, as it would leave an empty name.
    if (cell.kind != RowCell::Kind::Text || cell.text.size() < 2 || !cell.text.ends_with(':'))
        return false;
    return !TableHeader::IsKeyName(cell.text.substr(0, cell.text.size() - 1));
}

// One number, maybe with a unit after it.
bool TableRows::IsUnitPair(std::span<const RowCell> rest)
{
    // Needs at least one cell; Parse asks only when it has counted a number.
    return rest.front().kind == RowCell::Kind::Number &&
           (rest.size() == 1 || (rest.size() == 2 && rest[1].kind == RowCell::Kind::Text));
}

bool TableRows::IsWords(std::span<const RowCell> row)
{
    // Time and empty cells count for neither side, and a tie is not words: "eth0 5" goes on to be
    // reported or read by position.
    size_t numbers = 0, words = 0;
    for (const RowCell& cell : row) {
        numbers += cell.kind == RowCell::Kind::Number ? 1 : 0;
        words += cell.kind == RowCell::Kind::Text ? 1 : 0;
    }
    return words > numbers;
}

void TableRows::Header(std::span<const RowCell> names, std::string_view label)
{
    fNames->SetHeader(TableHeader(names, std::string(label), fCells.Delimited()));
}

void TableRows::Row(std::span<const RowCell> row, std::string_view label, LineSink* sink)
{
    const TableHeader* header = fNames->Header();
    // The header is tried first, so a row with more keys than numbers is still data when it fits.
    // Match also fills fColumns, which MatchedRow relies on.
    if (header != nullptr && header->Match(row, fCells.Delimited(), &fColumns)) {
        MatchedRow(row, label, sink);
    } else if (IsWords(row)) {
        Note("words, skipped", sink);
    } else if (header != nullptr) {
        sink->BadRow("skipped a row of " + std::to_string(row.size()) +
                     " fields that does not match its header of " +
                     std::to_string(header->Count()) + " names");
    } else {
        PositionalRow(row, label, sink);
    }
}

void TableRows::MatchedRow(std::span<const RowCell> row, std::string_view label, LineSink* sink)
{
    // Settling may turn value columns into keys or times, so it has to come before any kind is
    // read below.
    fNames->Settle(row, fColumns);
    const TableHeader& header = *fNames->Header();
    // The row's own label takes the place of the section's; they are not joined.
    fPrefix.assign(label.empty() ? std::string_view(header.Label()) : label);
    fKey.clear();
    std::string times;
    for (size_t i = 0; i < row.size(); i++) {
        if (header.KindOf(fColumns[i]) == TableHeader::Column::Key) {
            // Keys "1234" and "bash" make the prefix "1234.bash", after a label if there is one;
            // with a window per key they make the window's key and the prefix stays the label.
            AppendPart(row[i].text, fWindowPerKey ? &fKey : &fPrefix);
        } else if (header.KindOf(fColumns[i]) == TableHeader::Column::Time) {
            AddTime(row[i]);
            if (fExplain)
                times += " " + std::to_string(fColumns[i] + 1);
        }
    }
    if (fExplain) {
        Note("a row under the header of " + std::to_string(header.Count()) + " names" +
                 (fKey.empty() ? "" : ", in the window of " + fKey) +
                 (fPrefix.empty() ? "" : ", named " + fPrefix + ".*") +
                 (times.empty() ? "" : ", a time in column" + times),
             sink);
    }
    // Sent between the two loops: a time column may stand right of the values, yet its time has to
    // reach the sink ahead of the samples.
    SendTime(sink);
    for (size_t i = 0; i < row.size(); i++) {
        const size_t column = fColumns[i];
        // Text in a value column is not dropped silently; Take reports it as a bad token.
        if (header.KindOf(column) == TableHeader::Column::Value)
            Take(row[i], sink,
                 [&] { return fNames->ProbeOf(fKey, fPrefix, header.ValueOf(column), fProbes); });
    }
}

void TableRows::PositionalRow(std::span<const RowCell> row, std::string_view label, LineSink* sink)
{
    Note(label.empty() ? "a row without a header, named by position"
                       : "a row without a header, named by its label and position",
         sink);
    for (const RowCell& cell : row)
        if (cell.kind == RowCell::Kind::Time)
            AddTime(cell);
    SendTime(sink);
    // Counts all cells but times, so an empty or bad cell still holds its place. In
    // "12:00:01,5,,7" the 5 is column 0 and the 7 is column 2.
    size_t column = 0;
    for (const RowCell& cell : row) {
        if (cell.kind != RowCell::Kind::Time) {
            Take(cell, sink, [&] { return fNames->ProbeOf({}, label, column, fProbes); });
            column++;
        }
    }
}

// A time cell, or a number in a time's column.
void TableRows::AddTime(const RowCell& cell)
{
    // Of several epoch numbers the last one counts, while of several dates or times of day the
    // first does (see Merge). A cell that cannot be read as a time adds nothing.
    double seconds;
    TimeParts parts;
    if (cell.kind == RowCell::Kind::Number && EpochSeconds(Unquoted(cell.text), &seconds))
        fEpoch = seconds;
    else if (cell.kind == RowCell::Kind::Time && ParseTimeText(Unquoted(cell.text), &parts))
        fTimeParts.Merge(parts);
}

// The time the row's cells gave, if any; then forgets it.
void TableRows::SendTime(LineSink* sink)
{
    double seconds;
    // An epoch number is complete by itself and wins over a date or time of day in the same row.
    if (fEpoch.has_value()) {
        sink->Time(*fEpoch);
    } else if (fTimeParts.hasDate || fTimeParts.hasTime) {
        // The present is needed to give a time of day without a date its day.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        if (fTimeParts.Seconds(std::chrono::duration<double>(now).count(), &seconds))
            sink->Time(seconds);
    }
    // Also done when no time could be made, so that a row never inherits parts of the one before.
    fEpoch.reset();
    fTimeParts = TimeParts();
}

void TableRows::Note(std::string_view text, LineSink* sink) const
{
    if (fExplain)
        sink->Note(text);
}

} // namespace tools::feed
