// Which series are shown: --match and --drop, each a list of regular
// expressions that must match a series' whole name or its whole full text.
// std::regex is slow and every scrape brings every series again: each
// target's reader keeps the decision per series.
#ifndef ZENTREL_SCRAPE_SERIES_SELECTOR_H
#define ZENTREL_SCRAPE_SERIES_SELECTOR_H

#include "SeriesRole.h"

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace tools::scrape {

class SeriesSelector {
public:
    // Nothing, or why a pattern is not a regular expression.
    static std::optional<std::string> Check(const std::string& pattern);

    SeriesSelector(const std::vector<std::string>& matches, const std::vector<std::string>& drops);

    // Without --match, every series shown by default; a histogram bucket only
    // when a --match matches its name; nothing that a --drop matches.
    bool Shows(std::string_view name, std::string_view fullText, SeriesRole role) const;

private:
    static std::vector<std::regex> Compile(const std::vector<std::string>& patterns);
    static bool AnyMatches(const std::vector<std::regex>& patterns, std::string_view text);

    std::vector<std::regex> fMatches;
    std::vector<std::regex> fDrops;
};

} // namespace tools::scrape

#endif
