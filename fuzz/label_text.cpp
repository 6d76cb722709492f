// Fuzzes the texts of a probe row's labels: any two numbers, any label width
// and any name. A range or value label never grows past its width unless
// even "…" does not fit, a number is never cut (each part parses back as a
// number, or is "…"), a range whose ends differ never shows them alike, and
// a name is kept whole or cut at character boundaries to a start and an end
// of it with "…" between.
#include "probe/LabelText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const std::string kEllipsis = "\xe2\x80\xa6";

// Every character 6 pixels wide, so that the widths are easy to reason about.
float Measure(const char* text)
{
    float width = 0;
    for (const char* c = text; *c != '\0'; c++) {
        if ((static_cast<unsigned char>(*c) & 0xc0) != 0x80)
            width += 6;
    }
    return width;
}

// "1.5k", "-2e-9", "nan", "…": a whole number as a label shows it.
bool IsWholeNumber(const std::string& text)
{
    if (text == kEllipsis || text == "nan" || text == "-nan" || text == "inf" || text == "-inf")
        return true;
    std::string number = text;
    for (const char* suffix : {"k", "M", "G", "m", "\xc2\xb5"}) {
        const size_t length = std::strlen(suffix);
        if (number.size() > length && number.compare(number.size() - length, length, suffix) == 0) {
            number.erase(number.size() - length);
            break;
        }
    }
    char* end = nullptr;
    std::strtod(number.c_str(), &end);
    return !number.empty() && end == number.c_str() + number.size();
}

// Whether `at` starts a UTF-8 character of `text` (or is its end).
bool AtCharacter(const std::string& text, size_t at)
{
    return at == 0 || at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xc0) != 0x80;
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 * sizeof(double) + 1)
        return 0;
    double minimum;
    double maximum;
    std::memcpy(&minimum, data, sizeof minimum);
    std::memcpy(&maximum, data + sizeof minimum, sizeof maximum);
    const float width = float(data[2 * sizeof(double)]);
    const std::string name(reinterpret_cast<const char*>(data) + 2 * sizeof(double) + 1,
                           size - 2 * sizeof(double) - 1);
    const LabelText label(width, Measure);
    const float ellipsis = Measure(kEllipsis.c_str());

    const std::string range = label.Range(minimum, maximum);
    Check(Measure(range.c_str()) <= std::max(width, ellipsis));
    const size_t bar = range.find('|');
    const size_t span = range.find(" +");
    if (bar != std::string::npos) {
        const std::string low = range.substr(0, bar);
        const std::string high = range.substr(bar + 1);
        Check(IsWholeNumber(low) && IsWholeNumber(high));
        // NaN ends compare unequal but print alike.
        Check(low != high || low == kEllipsis || !(minimum != maximum) || std::isnan(minimum));
    } else if (span != std::string::npos) {
        Check(minimum != maximum && IsWholeNumber(range.substr(0, span)) &&
              IsWholeNumber(range.substr(span + 2)));
    } else {
        Check(range == kEllipsis);
    }
    const std::string value = label.Value(minimum, LabelText::Notation::Compact);
    Check(Measure(value.c_str()) <= std::max(width, ellipsis) && IsWholeNumber(value));

    const std::string shown = label.Name(name);
    if (shown != name) {
        // The name may hold "…" itself: some "…" of the text is the cut.
        bool cutFound = false;
        for (size_t cut = shown.find(kEllipsis); cut != std::string::npos && !cutFound;
             cut = shown.find(kEllipsis, cut + 1)) {
            const std::string head = shown.substr(0, cut);
            const std::string tail = shown.substr(cut + kEllipsis.size());
            cutFound = head.size() + tail.size() < name.size() &&
                       name.compare(0, head.size(), head) == 0 &&
                       name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
                       AtCharacter(name, head.size()) &&
                       AtCharacter(name, name.size() - tail.size());
        }
        Check(cutFound);
        Check(Measure(shown.c_str()) <= std::max(width, ellipsis));
    }
    return 0;
}
