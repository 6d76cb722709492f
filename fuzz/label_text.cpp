// Fuzzes the texts of a probe row's labels: any two numbers, any label width
// and any name. A range or value label never grows past its width unless
// even "…" does not fit, a number is never cut (each part parses back as a
// number, or is "…"), and a name is kept whole or cut at a character
// boundary and ended with "…".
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
    if (bar != std::string::npos) {
        Check(IsWholeNumber(range.substr(0, bar)) && IsWholeNumber(range.substr(bar + 1)));
    } else {
        Check(range == kEllipsis);
    }
    const std::string value = label.Value(minimum);
    Check(Measure(value.c_str()) <= std::max(width, ellipsis) && IsWholeNumber(value));

    const std::string shown = label.Name(name);
    if (shown != name) {
        Check(shown.size() >= kEllipsis.size());
        const std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
        Check(shown.compare(kept.size(), kEllipsis.size(), kEllipsis) == 0);
        Check(name.compare(0, kept.size(), kept) == 0);
        Check(kept.empty() || kept.size() == name.size() ||
              (static_cast<unsigned char>(name[kept.size()]) & 0xc0) != 0x80);
        Check(Measure(shown.c_str()) <= std::max(width, ellipsis));
    }
    return 0;
}
