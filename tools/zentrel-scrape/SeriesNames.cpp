/*
 * Builds the texts that identify a sample. Take must come first: it keeps pointers to the sample's
 * labels, so the sample must live until the last text or value has been read. FullText quotes and
 * escapes, while ProbeName gives the plainer form for display.
 */
#include "SeriesNames.h"

#include <algorithm>

namespace tools::scrape {

namespace {

// Line breaks are escaped in both forms, keeping a name on one line. Quotes and backslashes are
// escaped only where the value stands in quotes.
void AppendEscaped(std::string_view value, bool quoteEscapes, std::string* text)
{
    for (const char c : value) {
        if (c == '\n')
            text->append("\\n");
        else if (quoteEscapes && (c == '\\' || c == '"'))
            text->append({'\\', c});
        else
            text->push_back(c);
    }
}

} // namespace

void SeriesNames::Take(const Sample& sample)
{
    fName = sample.name;
    fSorted.clear();
    for (const Label& label : sample.labels)
        fSorted.push_back(&label);
    // Sorting makes the texts independent of the order in the exposition: b="2",a="1" gives
    // {a="1",b="2"}.
    std::sort(fSorted.begin(), fSorted.end(),
              [](const Label* a, const Label* b) { return a->name < b->name; });
}

void SeriesNames::FullText(std::string* text) const
{
    text->assign(fName);
    if (fSorted.empty())
        return;
    char separator = '{';
    for (const Label* label : fSorted) {
        text->push_back(separator);
        text->append(label->name);
        text->append("=\"");
        AppendEscaped(label->value, true, text);
        text->push_back('"');
        separator = ',';
    }
    text->push_back('}');
}

void SeriesNames::ProbeName(std::string_view leftOut, std::string* text) const
{
    text->assign(fName);
    // The separator also records whether a label was written. If the only label is left out it is
    // still '{' at the end, and the name stays without braces.
    char separator = '{';
    for (const Label* label : fSorted) {
        if (label->name == leftOut)
            continue;
        text->push_back(separator);
        text->append(label->name);
        text->push_back('=');
        AppendEscaped(label->value, false, text);
        separator = ',';
    }
    if (separator == ',')
        text->push_back('}');
}

// A missing label and one with an empty value look the same to the caller.
std::string_view SeriesNames::Value(std::string_view name) const
{
    for (const Label* label : fSorted)
        if (label->name == name)
            return label->value;
    return {};
}

} // namespace tools::scrape
