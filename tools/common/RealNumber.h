// Real numbers read from text, in one grammar for every tool: the whole text
// is the number, in decimal or exponent form ("12", "-0.5", ".5", "5.",
// "1e-3") with an optional '-', converted by std::from_chars so that no
// locale changes what it means. Never hexadecimal, never with a blank
// around it; a magnitude too small for the type is the zero it rounds to.
// What a tool's own grammar adds it asks for in RealSyntax.
#ifndef ZENTREL_TOOLS_REAL_NUMBER_H
#define ZENTREL_TOOLS_REAL_NUMBER_H

#include <cstdint>
#include <iterator>
#include <string_view>

namespace tools {

struct RealSyntax {
    bool plus = false; // a leading '+', not followed by another sign
    // "inf", "infinity" and "nan" in any case, after a sign; a magnitude
    // beyond the type is then the infinity it rounds to, else out of range.
    bool special = false;
};

enum class RealRead { kNumber, kNotNumber, kOutOfRange };

// The digits and the powers of ten that a float or a double holds exactly.
template <typename Real> struct ExactDecimal;

template <> struct ExactDecimal<float> {
    using Mantissa = uint32_t;
    static constexpr uint32_t kMaxDigits = 7; // 9999999 < 2^24
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                        1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
};

template <> struct ExactDecimal<double> {
    using Mantissa = uint64_t;
    static constexpr uint32_t kMaxDigits = 15; // < 2^53
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
};

// The length of the short decimal ("12", "-0.125") that `text` starts with,
// its value in `value`; 0 when it starts with none. Short means that its
// digits and its power of ten are exact in the type, so that one correctly
// rounded division gives the correctly rounded value, without from_chars.
// Inline: it reads most numbers that the tools receive.
template <typename Real> inline size_t ShortDecimalLength(std::string_view text, Real* value)
{
    using Exact = ExactDecimal<Real>;
    using Mantissa = typename Exact::Mantissa;
    const auto digitsFrom = [&text](size_t at, Mantissa* mantissa) {
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; at++)
            *mantissa = *mantissa * 10 + Mantissa(text[at] - '0');
        return at;
    };
    const size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
    Mantissa mantissa = 0;
    size_t at = digitsFrom(start, &mantissa);
    size_t digits = at - start, fraction = 0;
    if (at < text.size() && text[at] == '.') {
        const size_t end = digitsFrom(at + 1, &mantissa);
        fraction = end - at - 1;
        digits += fraction;
        at = end;
    }
    if (digits == 0 || digits > Exact::kMaxDigits || fraction >= std::size(Exact::kPowers))
        return 0;
    const Real whole = Real(mantissa);
    const Real magnitude = fraction == 0 ? whole : whole / Exact::kPowers[fraction];
    *value = start == 1 ? -magnitude : magnitude;
    return at;
}

// ReadReal's general path, through from_chars: any text, after the '+'
// that the syntax allows.
template <typename Real>
RealRead ReadLongReal(std::string_view text, RealSyntax syntax, Real* value);

// Reads the whole of `text` into `value`, a float or a double, which keeps
// what it held unless the result is kNumber. Inline: a short decimal, most
// numbers, is read without a call, with a '+' or without.
template <typename Real>
inline RealRead ReadReal(std::string_view text, RealSyntax syntax, Real* value)
{
    // from_chars takes a '-' but no '+'.
    if (syntax.plus && text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+'))
            return RealRead::kNotNumber;
    }
    Real number = 0;
    const size_t length = ShortDecimalLength(text, &number);
    if (length == 0 || length != text.size())
        return ReadLongReal(text, syntax, value);
    *value = number;
    return RealRead::kNumber;
}

template <typename Real> bool ParseReal(std::string_view text, RealSyntax syntax, Real* value)
{
    return ReadReal(text, syntax, value) == RealRead::kNumber;
}

} // namespace tools

#endif
