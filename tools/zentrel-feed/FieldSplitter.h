// Splits a line into its fields.
//
// Columns: fields are separated by blanks (spaces, tabs) and at most one
// ',' or ';' with blanks around it, so "1,,3" has an empty second field and
// "1 2" two fields. Pairs: tokens are separated by any run of blanks and
// commas. In both, a quote ('"' or '\'') runs to its match, separators and
// all, and stays in the field.
#ifndef ZENTREL_FEED_FIELD_SPLITTER_H
#define ZENTREL_FEED_FIELD_SPLITTER_H

#include <string_view>

class FieldSplitter {
public:
    enum class Style { Columns, Pairs };

    FieldSplitter(std::string_view line, Style style);

    // The next field; false after the last one.
    bool Next(std::string_view* field);

    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    // Where the quote opened at `at` closes (the text's size when it does not).
    static size_t QuoteEnd(std::string_view text, size_t at);

private:
    bool IsSeparator(char c) const;
    void SkipBlanks();
    size_t FieldEnd() const;

    std::string_view fLine;
    Style fStyle;
    size_t fAt = 0;
    bool fFieldDue = false; // a ',' or ';' was passed: one more field follows, maybe empty
};

#endif
