#include "FieldSplitter.h"

FieldSplitter::FieldSplitter(std::string_view line, Style style) : fLine(line), fStyle(style)
{
    SkipBlanks();
}

size_t FieldSplitter::QuoteEnd(std::string_view text, size_t at)
{
    const size_t close = text.find(text[at], at + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

bool FieldSplitter::IsSeparator(char c) const
{
    if (IsBlank(c) || c == ',')
        return true;
    return fStyle == Style::Columns && c == ';';
}

void FieldSplitter::SkipBlanks()
{
    while (fAt < fLine.size() && IsBlank(fLine[fAt]))
        fAt++;
}

size_t FieldSplitter::FieldEnd() const
{
    size_t at = fAt;
    while (at < fLine.size() && !IsSeparator(fLine[at]))
        at = fLine[at] == '"' || fLine[at] == '\'' ? QuoteEnd(fLine, at) : at + 1;
    return at;
}

bool FieldSplitter::Next(std::string_view* field)
{
    if (fStyle == Style::Pairs) {
        while (fAt < fLine.size() && IsSeparator(fLine[fAt]))
            fAt++;
    }
    if (fAt >= fLine.size() && !fFieldDue)
        return false;
    const size_t end = FieldEnd();
    *field = fLine.substr(fAt, end - fAt);
    fAt = end;
    SkipBlanks();
    fFieldDue = false;
    if (fStyle == Style::Columns && fAt < fLine.size() &&
        (fLine[fAt] == ',' || fLine[fAt] == ';')) {
        fAt++; // the ',' or ';'
        SkipBlanks();
        fFieldDue = true;
    }
    return true;
}
