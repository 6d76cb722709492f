// The cells of a line that is not plain numbers, with what each holds and
// where it stands.
//
// A line with a ',' outside double quotes is comma-separated, else one with
// a ';' semicolon-separated, else one with a tab tab-separated: cells are
// split at that character only, so that they keep their blanks ("humidity
// %"), blanks around a cell are dropped, and a cell in double quotes is read
// as CSV quotes it ("a ""b"", c" is a "b", c). Any other line is split at
// runs of blanks, a quote running to its match; there each cell also has the
// character columns it spans, for aligned output. A time of day and AM or
// PM after it, or a date and a time of day after it, are one cell.
// A number with '%' after it is a number.
#ifndef ZENTREL_FEED_ROW_CELLS_H
#define ZENTREL_FEED_ROW_CELLS_H

#include <string>
#include <string_view>
#include <vector>

namespace tools::feed {

struct RowCell {
    enum class Kind { Empty, Number, Time, Text };

    std::string_view text;
    Kind kind = Kind::Empty;
    float value = 0; // of a number
    // The character columns of its first character and past its last.
    size_t start = 0;
    size_t end = 0;
};

class RowCells {
public:
    // The cells of `line`, valid until the next Split.
    const std::vector<RowCell>& Split(std::string_view line);
    // Whether the last line was split at a separator character.
    bool Delimited() const { return fDelimiter != '\0'; }

private:
    static char DelimiterOf(std::string_view line);
    void SplitDelimited(std::string_view line);
    void SplitBlanks(std::string_view line);
    std::string_view Unquoted(std::string_view field);
    void Add(std::string_view text, size_t start, size_t end);

    char fDelimiter = '\0';
    std::vector<RowCell> fCells;
    std::string fUnquoted; // the text of quoted cells; never grows past its reserve
};

} // namespace tools::feed

#endif
