#include "SeriesSelector.h"

namespace tools::scrape {

std::optional<std::string> SeriesSelector::Check(const std::string& pattern)
{
    try {
        std::regex compiled(pattern);
    } catch (const std::regex_error& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

std::vector<std::regex> SeriesSelector::Compile(const std::vector<std::string>& patterns)
{
    std::vector<std::regex> compiled;
    for (const std::string& pattern : patterns)
        compiled.emplace_back(pattern, std::regex::ECMAScript | std::regex::optimize);
    return compiled;
}

SeriesSelector::SeriesSelector(const std::vector<std::string>& matches,
                               const std::vector<std::string>& drops)
    : fMatches(Compile(matches)), fDrops(Compile(drops))
{
}

bool SeriesSelector::AnyMatches(const std::vector<std::regex>& patterns, std::string_view text)
{
    for (const std::regex& pattern : patterns)
        if (std::regex_match(text.begin(), text.end(), pattern))
            return true;
    return false;
}

bool SeriesSelector::Shows(std::string_view name, std::string_view fullText, SeriesRole role) const
{
    if (role == SeriesRole::Hidden)
        return false;
    if (AnyMatches(fDrops, name) || AnyMatches(fDrops, fullText))
        return false;
    if (fMatches.empty())
        return ShownByDefault(role);
    if (role == SeriesRole::Bucket)
        return AnyMatches(fMatches, name);
    return AnyMatches(fMatches, name) || AnyMatches(fMatches, fullText);
}

} // namespace tools::scrape
