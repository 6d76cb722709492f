#include "SeriesSelector.h"

namespace tools::scrape {

namespace {

// Enough for any exporter; a target whose series keep changing (a label
// per request) clears the cache now and then instead of growing without end.
constexpr size_t kMostDecisions = 100000;
constexpr size_t kMostKeyBytes = size_t(32) << 20;

} // namespace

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

bool SeriesSelector::Decide(std::string_view name, std::string_view fullText, SeriesRole role) const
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

bool SeriesSelector::Shows(std::string_view name, std::string_view fullText, SeriesRole role)
{
    fKey.assign(1, static_cast<char>('a' + static_cast<int>(role)));
    fKey.append(fullText);
    const auto known = fDecisions.find(std::string_view(fKey));
    if (known != fDecisions.end())
        return known->second;
    if (fDecisions.size() >= kMostDecisions || fKeyBytes >= kMostKeyBytes) {
        fDecisions.clear();
        fKeyBytes = 0;
    }
    const bool shown = Decide(name, fullText, role);
    fDecisions.emplace(fKey, shown);
    fKeyBytes += fKey.size();
    return shown;
}

} // namespace tools::scrape
