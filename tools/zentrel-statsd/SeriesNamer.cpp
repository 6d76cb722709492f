/*
 * Decides which window and probe a parsed line belongs to. Name reads the tags first, because a
 * window tag changes how the name is split, then cuts the name or keeps it whole, and last appends
 * the collected tags to the probe. The tagged probe lives in a member buffer that the next tagged
 * line overwrites.
 */
#include "SeriesNamer.h"

#include "LineParser.h"

#include <algorithm>

namespace tools::statsd {

namespace {

constexpr std::string_view kWindowTag = "window:";

} // namespace

SeriesNamer::SeriesNamer(std::optional<std::string> id, bool tagsInNames)
    : fId(std::move(id)), fTagsInNames(tagsInNames)
{
}

const char* SeriesNamer::Name(const StatsdLine& line, std::string_view* window,
                              std::string_view* probe)
{
    std::string_view windowTag;
    if (const char* reason = ReadTags(line.tags, &windowTag))
        return reason;
    const size_t dot = line.name.find('.');
    // Only without an id and a window tag does the first dot split the name: a.b.c gives window a
    // and probe b.c.
    if (fId.has_value() || !windowTag.empty() || dot == std::string_view::npos) {
        *window = fId.has_value()      ? std::string_view(*fId)
                  : !windowTag.empty() ? windowTag
                                       : kDefaultWindow;
        *probe = line.name;
    } else {
        *window = line.name.substr(0, dot);
        *probe = line.name.substr(dot + 1);
        if (window->empty() || probe->empty())
            return "empty window or probe name";
    }
    if (!fTags.empty())
        *probe = WithTags(*probe);
    if (probe->size() > kMaxTaggedLength)
        return "name with tags longer than 1024 bytes";
    return nullptr;
}

const char* SeriesNamer::ReadTags(std::string_view tags, std::string_view* windowTag)
{
    fTags.clear();
    while (!tags.empty()) {
        const size_t comma = tags.find(',');
        const std::string_view tag = tags.substr(0, comma);
        // The last tag has no comma after it, so the whole rest goes and the loop ends.
        tags.remove_prefix(comma == std::string_view::npos ? tags.size() : comma + 1);
        // A later window tag replaces an earlier one.
        if (tag.substr(0, kWindowTag.size()) == kWindowTag) {
            *windowTag = tag.substr(kWindowTag.size());
            if (windowTag->empty())
                return "empty window tag";
            if (windowTag->size() > LineParser::kMaxNameLength)
                return "window tag longer than 255 bytes";
        } else if (fTagsInNames && !tag.empty()) {
            fTags.push_back(tag);
        }
    }
    return nullptr;
}

std::string_view SeriesNamer::WithTags(std::string_view probe)
{
    // Sorting makes y,z:1 and z:1,y the same series.
    std::sort(fTags.begin(), fTags.end());
    fTagged.assign(probe);
    fTagged.push_back('{');
    for (size_t i = 0; i < fTags.size(); i++) {
        if (i > 0)
            fTagged.push_back(',');
        // Only the first colon becomes an equals sign: u:a:b gives u=a:b, and a tag without one is
        // copied whole.
        const size_t colon = fTags[i].find(':');
        fTagged.append(fTags[i].substr(0, colon));
        if (colon != std::string_view::npos) {
            fTagged.push_back('=');
            fTagged.append(fTags[i].substr(colon + 1));
        }
    }
    fTagged.push_back('}');
    return fTagged;
}

} // namespace tools::statsd
