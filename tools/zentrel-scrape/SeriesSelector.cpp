/*
 * Decides by regular expression whether a series is shown, and remembers which patterns have ever
 * matched. Shows asks the drop patterns first and the match patterns after them; both go through
 * AnyMatches, whose flags TakeUnmatchedNotes later turns into notes. The constructor compiles
 * without catching std::regex_error, so a pattern has to pass Check beforehand.
 */
#include "SeriesSelector.h"

namespace tools::scrape {

namespace {

// What an exporter says of itself, not of what it exports.
bool IsExporterInternal(std::string_view name)
{
    for (const std::string_view prefix : {"go_", "process_", "promhttp_"})
        if (name.starts_with(prefix))
            return true;
    return false;
}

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

std::vector<SeriesSelector::Pattern>
SeriesSelector::Compile(const std::vector<std::string>& patterns)
{
    std::vector<Pattern> compiled;
    compiled.reserve(patterns.size());
    for (const std::string& pattern : patterns)
        compiled.push_back(
            {pattern, std::regex(pattern, std::regex::ECMAScript | std::regex::optimize)});
    return compiled;
}

SeriesSelector::SeriesSelector(const std::vector<std::string>& matches,
                               const std::vector<std::string>& drops)
    : fMatches(Compile(matches)), fDrops(Compile(drops))
{
}

bool SeriesSelector::AnyMatches(std::vector<Pattern>& patterns,
                                std::initializer_list<std::string_view> texts)
{
    bool any = false;
    for (Pattern& pattern : patterns) {
        // Both conditions are needed: while `any` is still false, a pattern that matched an
        // earlier series must run again for this one.
        if (any && pattern.matched)
            continue;
        for (const std::string_view text : texts) {
            // An empty text is passed over, or a pattern like .* would count as matched by it.
            if (!text.empty() && std::regex_match(text.begin(), text.end(), pattern.compiled)) {
                pattern.matched = true;
                any = true;
                break;
            }
        }
    }
    return any;
}

bool SeriesSelector::Shows(const SeriesTexts& series, SeriesRole role)
{
    if (role == SeriesRole::Hidden)
        return false;
    // Because drops come first, a dropped series never marks a --match pattern: with --match 'a.*'
    // and --drop 'a.*', series a1 leaves the --match unmatched.
    if (AnyMatches(fDrops, {series.name, series.shown, series.quoted}))
        return false;
    if (fMatches.empty())
        return ShownByDefault(role) && !IsExporterInternal(series.name);
    // Label texts are withheld here: .*le=.* would match x_bucket{le=1} but does not match the
    // name x_bucket.
    if (role == SeriesRole::Bucket)
        return AnyMatches(fMatches, {series.name});
    return AnyMatches(fMatches, {series.name, series.shown, series.quoted});
}

void SeriesSelector::Unmatched(std::vector<Pattern>& patterns, const char* option,
                               std::vector<std::string>* notes)
{
    for (Pattern& pattern : patterns) {
        if (pattern.matched || pattern.reported)
            continue;
        pattern.reported = true;
        notes->push_back(std::string(option) + " '" + pattern.text +
                         "' matches none of the series; a pattern must match a whole name or "
                         "name{label=value,...}, e.g. " +
                         option + " '" + pattern.text + ".*'");
    }
}

std::vector<std::string> SeriesSelector::TakeUnmatchedNotes()
{
    std::vector<std::string> notes;
    Unmatched(fMatches, "--match", &notes);
    Unmatched(fDrops, "--drop", &notes);
    return notes;
}

} // namespace tools::scrape
