#include "RealNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tools {

namespace {

// Whether a decimal that from_chars found beyond the type's range is too
// large rather than too small: written as 0.d... times ten to a power, its
// power is above zero. A run of digits cannot be long enough to get near
// the bound that keeps the sum from overflowing.
bool IsLarge(std::string_view text)
{
    constexpr long long kBound = 1000000000000000LL;
    size_t at = text.front() == '-' ? 1 : 0;
    long long power = 0;
    bool point = false, significant = false;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; at++) {
        const char c = text[at];
        if (c == '.') {
            point = true;
        } else if (significant || c != '0') {
            significant = true;
            power += point ? 0 : 1;
        } else if (point) {
            power--;
        }
    }
    // from_chars has checked the exponent's form.
    std::string_view exponent = at < text.size() ? text.substr(at + 1) : std::string_view();
    const bool negative = exponent.starts_with('-');
    if (negative || exponent.starts_with('+'))
        exponent.remove_prefix(1);
    long long scale = 0;
    for (const char c : exponent)
        scale = std::min(scale * 10 + (c - '0'), kBound);
    return power + (negative ? -scale : scale) > 0;
}

} // namespace

template <typename Real>
RealRead ReadLongReal(std::string_view text, RealSyntax syntax, Real* value)
{
    if (text.empty())
        return RealRead::kNotNumber;
    Real number = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (stop != end)
        return RealRead::kNotNumber;
    if (error == std::errc::result_out_of_range) {
        const bool large = IsLarge(text);
        if (large && !syntax.special)
            return RealRead::kOutOfRange;
        const Real magnitude = large ? Real(INFINITY) : Real(0);
        *value = text.front() == '-' ? -magnitude : magnitude;
        return RealRead::kNumber;
    }
    if (error != std::errc() || (!syntax.special && !std::isfinite(number)))
        return RealRead::kNotNumber;
    *value = number;
    return RealRead::kNumber;
}

template RealRead ReadLongReal(std::string_view, RealSyntax, float*);
template RealRead ReadLongReal(std::string_view, RealSyntax, double*);

} // namespace tools
