#include "WholeNumber.h"

#include <charconv>

namespace tools {

bool ParseWhole(std::string_view text, long least, long most, long* number)
{
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end || error != std::errc() || value < least || value > most)
        return false;
    *number = value;
    return true;
}

} // namespace tools
