// Which series are shown: --match and --drop, each a list of regular
// expressions that must match a series' whole name, or its whole text as
// the probe shows it (name{label=value,...}) or as the exposition writes it
// (name{label="value",...}). Without --match the exporter's own internals
// (go_*, process_*, promhttp_*) are left out. std::regex is slow and every
// scrape brings every series again: each target's reader keeps the decision
// per series. A pattern that matches none of a scrape's series is reported
// once.
#ifndef ZENTREL_SCRAPE_SERIES_SELECTOR_H
#define ZENTREL_SCRAPE_SERIES_SELECTOR_H

#include "SeriesRole.h"

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace tools::scrape {

// A series' three texts, as --match and --drop see them.
struct SeriesTexts {
    std::string_view name;
    std::string_view shown;  // name{k=v,...}
    std::string_view quoted; // name{k="v",...}
};

class SeriesSelector {
public:
    // Nothing, or why a pattern is not a regular expression.
    static std::optional<std::string> Check(const std::string& pattern);

    SeriesSelector(const std::vector<std::string>& matches, const std::vector<std::string>& drops);

    // Without --match, every series shown by default but the exporter's
    // internals; a histogram bucket only when a --match matches its name;
    // nothing that a --drop matches.
    bool Shows(const SeriesTexts& series, SeriesRole role);

    // One line for each pattern that has matched no series yet and was not
    // reported before.
    std::vector<std::string> TakeUnmatchedNotes();

private:
    struct Pattern {
        std::string text;
        std::regex compiled;
        bool matched = false;  // some series so far
        bool reported = false; // as matching none
    };
    static std::vector<Pattern> Compile(const std::vector<std::string>& patterns);
    // Every pattern that has not matched yet is tried, so that none is
    // reported as matching nothing while it does.
    static bool AnyMatches(std::vector<Pattern>& patterns,
                           std::initializer_list<std::string_view> texts);
    static void Unmatched(std::vector<Pattern>& patterns, const char* option,
                          std::vector<std::string>* notes);

    std::vector<Pattern> fMatches;
    std::vector<Pattern> fDrops;
};

} // namespace tools::scrape

#endif
