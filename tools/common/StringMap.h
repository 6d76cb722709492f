// A hash map keyed by strings that is searched with string views, so that a
// look-up allocates nothing.
#ifndef ZENTREL_TOOLS_STRING_MAP_H
#define ZENTREL_TOOLS_STRING_MAP_H

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tools {

struct StringViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <typename Value>
using StringMap = std::unordered_map<std::string, Value, StringViewHash, std::equal_to<>>;

} // namespace tools

#endif
