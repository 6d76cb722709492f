// Splits a line into its fields.
//
// Columns: fields are separated by blanks (spaces, tabs) and at most one
// ',' or ';' with blanks around it, so "1,,3" has an empty second field and
// "1 2" two fields. Pairs: tokens are separated by any run of blanks and
// commas. In both, a quote ('"' or '\'') runs to its match, separators and
// all, and stays in the field.
//
// Every line of a feed goes through here: the byte classes come from a
// table, and the small functions are inline.
#ifndef ZENTREL_FEED_FIELD_SPLITTER_H
#define ZENTREL_FEED_FIELD_SPLITTER_H

#include "Number.h"
#include "RealNumber.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tools::feed {

class FieldSplitter {
public:
    enum class Style { Columns, Pairs };

    FieldSplitter(std::string_view line, Style style);

    // The next field; false after the last one.
    bool Next(std::string_view* field);
    // The next field and whether it is a number (then its value is in
    // `value`); a short decimal takes a single pass.
    bool NextNumber(std::string_view* field, float* value, bool* isNumber);

    static bool IsBlank(char c) { return Class(c) & kBlank; }
    static bool IsQuote(char c) { return Class(c) & kQuote; }
    static bool IsPairSplit(char c) { return Class(c) & kPairSplit; }
    // Whether the first token of a line may be name=value or name:value: it
    // holds an '=', a ':' or a quote before the first separator of columns.
    static bool MayStartWithPair(std::string_view line)
    {
        for (char c : line) {
            const uint8_t found = Class(c);
            if (found & (kPairSplit | kQuote))
                return true;
            if (found & (kBlank | kComma | kSemicolon))
                return false;
        }
        return false;
    }
    // Where the quote opened at `at` closes (the text's size when it does not).
    static size_t QuoteEnd(std::string_view text, size_t at);

private:
    enum : uint8_t {
        kBlank = 1,      // space, tab
        kComma = 2,      // ',': a separator of both styles
        kSemicolon = 4,  // ';': a separator of columns
        kQuote = 8,      // '"', '\''
        kPairSplit = 16, // '=', ':'
    };

    static uint8_t Class(char c) { return kClasses[static_cast<unsigned char>(c)]; }
    static constexpr std::array<uint8_t, 256> MakeClasses();
    static const std::array<uint8_t, 256> kClasses;

    void SkipBlanks();
    size_t FieldEnd() const;
    bool AtEnd();
    void Advance(size_t end, std::string_view* field);

    std::string_view fLine;
    uint8_t fSeparators; // the classes that end a field
    bool fCollapse;      // runs of separators are one (pairs)
    size_t fAt = 0;
    bool fFieldDue = false; // a ',' or ';' was passed: one more field follows, maybe empty
};

inline void FieldSplitter::SkipBlanks()
{
    while (fAt < fLine.size() && IsBlank(fLine[fAt]))
        fAt++;
}

inline size_t FieldSplitter::FieldEnd() const
{
    size_t at = fAt;
    while (at < fLine.size()) {
        const uint8_t c = Class(fLine[at]);
        if (c & fSeparators)
            break;
        at = (c & kQuote) ? QuoteEnd(fLine, at) : at + 1;
    }
    return at;
}

// Passes the separators before a pairs token; true when no field is left.
inline bool FieldSplitter::AtEnd()
{
    if (fCollapse) {
        while (fAt < fLine.size() && (Class(fLine[fAt]) & fSeparators))
            fAt++;
    }
    return fAt >= fLine.size() && !fFieldDue;
}

// The field up to `end`, then past the separator after it.
inline void FieldSplitter::Advance(size_t end, std::string_view* field)
{
    *field = fLine.substr(fAt, end - fAt);
    fAt = end;
    SkipBlanks();
    fFieldDue = false;
    if (!fCollapse && fAt < fLine.size() && (Class(fLine[fAt]) & (kComma | kSemicolon))) {
        fAt++; // the ',' or ';'
        SkipBlanks();
        fFieldDue = true;
    }
}

inline bool FieldSplitter::Next(std::string_view* field)
{
    if (AtEnd())
        return false;
    Advance(FieldEnd(), field);
    return true;
}

inline bool FieldSplitter::NextNumber(std::string_view* field, float* value, bool* isNumber)
{
    if (AtEnd())
        return false;
    const size_t length =
        ShortDecimalLength(std::string_view(fLine.data() + fAt, fLine.size() - fAt), value);
    const size_t end = fAt + length;
    if (length > 0 && (end == fLine.size() || (Class(fLine[end]) & fSeparators))) {
        *isNumber = true;
        Advance(end, field);
        return true;
    }
    Advance(FieldEnd(), field);
    *isNumber = ParseNumber(*field, value);
    return true;
}

} // namespace tools::feed

#endif
