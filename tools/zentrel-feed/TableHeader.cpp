/*
 * Holds what is known of a table's columns and finds the column of each cell in a row. The
 * constructor sets the kinds from the header alone, then Settle corrects them once from a data row
 * that Match has mapped. Whatever changes a kind has to end with KindsChanged, since the value
 * positions and the plain flag are derived from the kinds.
 */
#include "TableHeader.h"

#include "Number.h"
#include "TimeText.h"

namespace tools::feed {

TableHeader::TableHeader(std::span<const RowCell> cells, std::string label, bool delimited)
    : fLabel(std::move(label)), fDelimited(delimited)
{
    bool task = false;
    for (const RowCell& cell : cells) {
        // A time in the header is no name, so its column gets an empty one and still counts.
        fNames.push_back(cell.kind == RowCell::Kind::Time ? std::string() : CleanName(cell.text));
        fStarts.push_back(cell.start);
        fEnds.push_back(cell.end);
        const std::string& name = fNames.back();
        task = task || name == "PID" || name == "TID" || name == "TGID";
        if (cell.kind == RowCell::Kind::Time || IsTimeName(name))
            fKinds.push_back(Column::Time);
        else if (IsKeyName(name))
            fKinds.push_back(Column::Key);
        else
            fKinds.push_back(Column::Value);
    }
    // Done after the loop because "PID" may stand to the right of "CPU".
    for (size_t column = 0; column < fNames.size() && task; column++)
        if (fNames[column] == "CPU")
            fKinds[column] = Column::Value;
    KindsChanged();
}

bool TableHeader::IsKeyName(std::string_view name)
{
    for (std::string_view key : {"CPU", "IFACE", "DEV", "Device", "PID", "TID", "TGID", "Command",
                                 "COMMAND", "NODE", "INTR", "Filesystem", "Interface"})
        if (name == key)
            return true;
    return false;
}

// A header cell as a name: without its quotes, and without the ' that
// guards a name starting with =, +, - or @ in a saved CSV.
std::string TableHeader::CleanName(std::string_view text)
{
    text = Unquoted(text);
    // "'+x" becomes "+x", while "'x" keeps its quote mark.
    if (text.size() > 1 && text.front() == '\'' &&
        std::string_view("=+-@").find(text[1]) != std::string_view::npos)
        text.remove_prefix(1);
    return std::string(text);
}

// Kinds Key, Value, Value give the positions 0, 0, 1; only those at value columns mean anything.
void TableHeader::KindsChanged()
{
    fPlain = fLabel.empty();
    fValues.clear();
    size_t values = 0;
    for (Column kind : fKinds) {
        fPlain = fPlain && kind == Column::Value;
        fValues.push_back(values);
        values += kind == Column::Value ? 1 : 0;
    }
}

bool TableHeader::Match(std::span<const RowCell> row, bool delimited,
                        std::vector<size_t>* columns) const
{
    columns->clear();
    if (row.size() == Count()) {
        for (size_t column = 0; column < row.size(); column++)
            columns->push_back(column);
        return true;
    }
    if (delimited || fDelimited || row.size() > Count())
        return false;
    size_t column = 0;
    for (const RowCell& cell : row) {
        // Names may be passed over but never gone back to. With names ending at 5, 12 and 20,
        // cells ending at 5 and 20 get columns 0 and 2; the increment below keeps two cells from
        // sharing a column.
        while (column < Count() && fEnds[column] != cell.end && fStarts[column] != cell.start)
            column++;
        if (column == Count())
            return false;
        columns->push_back(column++);
    }
    return true;
}

void TableHeader::Settle(std::span<const RowCell> row, const std::vector<size_t>& columns)
{
    if (fSettled)
        return;
    fSettled = true;
    for (size_t i = 0; i < row.size(); i++) {
        Column& kind = fKinds[columns[i]];
        if (kind != Column::Value)
            continue;
        // Only value columns are changed, and an empty or numeric cell leaves its column a value.
        if (row[i].kind == RowCell::Kind::Time)
            kind = Column::Time;
        else if (row[i].kind == RowCell::Kind::Text)
            kind = Column::Key;
    }
    KindsChanged();
}

size_t TableHeader::ColumnOfValue(size_t value) const
{
    // The countdown runs at value columns only. With Key, Value, Value and `value` 1, column 1
    // takes it to 0 and column 2 is returned.
    for (size_t column = 0; column < Count(); column++)
        if (fKinds[column] == Column::Value && value-- == 0)
            return column;
    return Count();
}

} // namespace tools::feed
