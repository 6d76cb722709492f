#include "LabelText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

const int kMostDigits = 5;
const int kFewestDigits = 2;
const std::string kEllipsis = "\xe2\x80\xa6";

// As printf's "%.*g" or "%.*e" would write it, without printf's stack: a
// window's thread needs a page less of it.
std::string Format(std::chars_format format, int digits, double value)
{
    char text[64];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, format, digits);
    return std::string(text, end.ptr);
}

std::string Plain(double value, int digits)
{
    return Format(std::chars_format::general, digits, value);
}

// 1234 as "1.2k", 0.0012 as "1.2m", 123 as "0.12k" with two digits: the
// smallest suffix that needs no exponent. Empty when no suffix suits the
// number's size.
std::string WithSuffix(double value, int digits)
{
    struct Suffix {
        double scale;
        const char* text;
    };
    static const Suffix kSuffixes[] = {{1e9, "G"}, {1e6, "M"},  {1e3, "k"},
                                       {1, ""},    {1e-3, "m"}, {1e-6, "\xc2\xb5"}};
    const double size = std::fabs(value);
    if (!std::isfinite(value) || size >= 1e12 || size < 1e-6)
        return "";
    int at = 0;
    while (kSuffixes[at].scale > size)
        at++;
    for (; at >= 0; at--) {
        std::string text = Plain(value / kSuffixes[at].scale, digits);
        if (text.find('e') == std::string::npos)
            return text + kSuffixes[at].text;
    }
    return "";
}

// 3.4e+38 as "3.4e38", 1e-09 as "1e-9".
std::string ShortExponent(double value, int digits)
{
    std::string text = Format(std::chars_format::scientific, digits - 1, value);
    const size_t e = text.find('e');
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0')
            mantissa.pop_back();
        if (mantissa.back() == '.')
            mantissa.pop_back();
    }
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    size_t first = exponent.find_first_not_of("+-0");
    exponent = first == std::string::npos ? "0" : exponent.substr(first);
    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

// A number with a suffix when one suits it, else in a short exponent when
// printf would use an exponent, else plain.
std::string Compact(double value, int digits)
{
    std::string suffixed = WithSuffix(value, digits);
    if (!suffixed.empty())
        return suffixed;
    std::string plain = Plain(value, digits);
    if (plain.find('e') == std::string::npos || !std::isfinite(value))
        return plain;
    return ShortExponent(value, digits);
}

// The forms of a number, from the most exact to the shortest: "%.5g", then
// fewer digits (down to 2; compact where fewer digits would bring in an
// exponent), then compact with 5 down to 1 digits. The numbers of a range
// take the same form at each step.
const int kPlainForms = kMostDigits - kFewestDigits + 1;
const int kForms = kPlainForms + kMostDigits;

// The first significant digit of a formatted number ('\0' when none).
char LeadingDigit(const std::string& text)
{
    const size_t at = text.find_first_of("123456789");
    return at == std::string::npos ? '\0' : text[at];
}

std::string Form(double value, int form)
{
    if (form == 0)
        return Plain(value, kMostDigits);
    if (form < kPlainForms) {
        const int digits = kMostDigits - form;
        std::string plain = Plain(value, digits);
        if (plain.find('e') == std::string::npos)
            return plain;
        std::string suffixed = WithSuffix(value, digits);
        return suffixed.empty() ? plain : suffixed;
    }
    const int digits = kMostDigits - (form - kPlainForms);
    std::string compact = Compact(value, digits);
    // Below two digits rounding may carry into the leading digit (0.85 to
    // 0.9); such a form is not offered.
    if (digits < kFewestDigits && LeadingDigit(compact) != LeadingDigit(Plain(value, kMostDigits)))
        return Compact(value, kFewestDigits);
    return compact;
}

// The start of the last whole UTF-8 character before `end`.
size_t CharacterStart(const std::string& text, size_t end)
{
    size_t at = end - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80)
        at--;
    return at;
}

} // namespace

LabelText::LabelText(float width, Measure measure) : room(width), measure_text(std::move(measure))
{
}

bool LabelText::Fits(const std::string& text) const
{
    return measure_text(text.c_str()) <= room;
}

std::string LabelText::Value(double value, Notation notation) const
{
    const int first = notation == Notation::Compact ? kPlainForms : 0;
    std::string text = Numbers(&value, 1, "", first, false, nullptr);
    return text.empty() ? Shortest(&value, 1) : text;
}

std::string LabelText::Range(double minimum, double maximum, Notation* notation) const
{
    const double ends[] = {minimum, maximum};
    const bool apart = minimum != maximum;
    int form = kForms - 1;
    std::string text = Numbers(ends, 2, "|", 0, apart, &form);
    if (text.empty() && apart) {
        const double lowAndSpan[] = {std::min(minimum, maximum), std::fabs(maximum - minimum)};
        text = Numbers(lowAndSpan, 2, " +", 0, false, &form);
    }
    if (notation != nullptr)
        *notation = form < kPlainForms ? Notation::Plain : Notation::Compact;
    if (!text.empty())
        return text;
    if (!apart || Form(minimum, kForms - 1) != Form(maximum, kForms - 1))
        return Shortest(ends, 2);
    // The shortest forms round the ends alike, and no span fits: the low end
    // and a span too fine to show, rather than nothing.
    const std::string low = Form(std::min(minimum, maximum), kForms - 1) + " +" + kEllipsis;
    return Fits(low) ? low : kEllipsis;
}

// All numbers step down together, each with its own suffix.
std::string LabelText::Numbers(const double* values, int count, const char* separator, int first,
                               bool apart, int* form) const
{
    for (int at = first; at < kForms; at++) {
        std::string text;
        std::string previous;
        bool alike = false;
        for (int i = 0; i < count; i++) {
            std::string number = Form(values[i], at);
            alike = alike || (i > 0 && number == previous);
            text += (i > 0 ? separator : "") + number;
            previous = std::move(number);
        }
        if (Fits(text) && !(apart && alike)) {
            if (form != nullptr)
                *form = at;
            return text;
        }
    }
    return "";
}

std::string LabelText::Shortest(const double* values, int count) const
{
    std::string text;
    for (int i = 0; i < count; i++) {
        std::string shortest = (i > 0 ? "|" : "") + Form(values[i], kForms - 1);
        std::string tried = text + shortest;
        if (i + 1 < count)
            tried += "|" + kEllipsis;
        if (!Fits(tried)) {
            text += i > 0 ? "|" : "";
            return text + kEllipsis;
        }
        text += shortest;
    }
    return text;
}

// The longest start and end, of about equal length in characters, that fit
// around "…".
std::string LabelText::Name(const std::string& name) const
{
    if (Fits(name))
        return name;
    std::vector<size_t> starts; // where each character begins
    for (size_t at = 0; at < name.size(); at++) {
        if (at == 0 || (static_cast<unsigned char>(name[at]) & 0xc0) != 0x80)
            starts.push_back(at);
    }
    starts.push_back(name.size());
    const size_t characters = starts.size() - 1;
    for (size_t kept = characters; kept-- > 1;) {
        const size_t head = (kept + 1) / 2;
        const size_t tail = kept - head;
        std::string shown =
            name.substr(0, starts[head]) + kEllipsis + name.substr(starts[characters - tail]);
        if (Fits(shown))
            return shown;
    }
    return kEllipsis;
}

std::string LabelText::Title(const std::string& title) const
{
    if (Fits(title))
        return title;
    std::string kept = title;
    while (!kept.empty()) {
        kept.erase(CharacterStart(kept, kept.size()));
        if (Fits(kept + kEllipsis))
            return kept + kEllipsis;
    }
    return kEllipsis;
}
