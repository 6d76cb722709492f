#include "JsonGatherer.h"

namespace tools::feed {

namespace {

// Whether the line ends in an opening bracket, as the lines of a
// pretty-printed value that go on below do; a line cut short is no start.
bool OpensValue(std::string_view line)
{
    const size_t last = line.find_last_not_of(" \t\r");
    return last != std::string_view::npos && (line[last] == '{' || line[last] == '[');
}

} // namespace

JsonGatherer::Got JsonGatherer::Add(std::string_view line, std::string_view* value)
{
    const bool first = !Gathering();
    Scan(line);
    if (first && (!Gathering() || !OpensValue(line))) {
        Drop(); // a whole line, or a broken one
        *value = line;
        return Got::Whole;
    }
    if (fText.size() + line.size() + 1 > kMaxBytes) {
        Drop();
        return Got::TooLong;
    }
    fText += line;
    fText += '\n';
    fLines++;
    if (Gathering())
        return Got::More;
    fLines = 0;
    fText.swap(fDone);
    fText.clear();
    *value = fDone;
    return Got::Whole;
}

size_t JsonGatherer::Drop()
{
    const size_t lines = fLines;
    fText.clear();
    fLines = 0;
    fDepth = 0;
    fInString = fEscaped = false;
    return lines;
}

void JsonGatherer::Scan(std::string_view line)
{
    for (const char c : line) {
        if (fInString) {
            if (fEscaped)
                fEscaped = false;
            else if (c == '\\')
                fEscaped = true;
            else if (c == '"')
                fInString = false;
        } else if (c == '"') {
            fInString = true;
        } else if (c == '{' || c == '[') {
            fDepth++;
        } else if ((c == '}' || c == ']') && fDepth > 0) {
            fDepth--;
        }
    }
}

} // namespace tools::feed
