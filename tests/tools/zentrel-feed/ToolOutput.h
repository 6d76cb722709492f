// What the tables of a tool's output say, read the simple way a person
// reads one tool's output: fields split at blanks (a time and its AM or PM
// one field), a header known by a name it holds, rows with as many fields
// as their header. The feed's general rules must come to the same names and
// values.
#ifndef ZENTREL_TESTS_FEED_TOOL_OUTPUT_H
#define ZENTREL_TESTS_FEED_TOOL_OUTPUT_H

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tool_output {

using Samples = std::map<std::string, std::vector<float>>;

inline std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;) {
        if ((field == "AM" || field == "PM") && !fields.empty())
            fields.back() += " " + field;
        else
            fields.push_back(field);
    }
    return fields;
}

inline size_t IndexOf(const std::vector<std::string>& fields, const std::string& name)
{
    return size_t(std::find(fields.begin(), fields.end(), name) - fields.begin());
}

// Tables whose header holds every name of `keys`: each row gives
// "<keys joined by '.'>.<column>" for every column that is no key and not
// the time a header may start with ("23:06:56", "11:06:56 PM").
inline Samples KeyedTable(const std::string& text, const std::vector<std::string>& keys)
{
    Samples samples;
    std::vector<std::string> header;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.empty() || fields[0] == "Average:")
            continue;
        if (std::all_of(keys.begin(), keys.end(),
                        [&](const std::string& k) { return IndexOf(fields, k) < fields.size(); })) {
            header = fields;
            continue;
        }
        if (fields.size() != header.size())
            continue;
        std::string key;
        for (const std::string& k : keys)
            key += (key.empty() ? "" : ".") + fields[IndexOf(header, k)];
        const size_t first = header[0].find(':') != std::string::npos ? 1 : 0;
        for (size_t c = first; c < header.size(); c++)
            if (std::find(keys.begin(), keys.end(), header[c]) == keys.end())
                samples[key + "." + header[c]].push_back(std::stof(fields[c]));
    }
    return samples;
}

// Rows "<label>: v1 v2 ..." under the header line that follows `opening`
// (or is the first line, without one): "<label>.<column>", the values
// filling the columns from the left. A header that starts with
// `opening` names its own next row "<opening without ':'>.<column>".
inline Samples LabelledRows(const std::string& text, const std::string& opening = "")
{
    Samples samples;
    std::vector<std::string> header;
    std::string section;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = Fields(line);
        if (fields.empty())
            continue;
        if (!opening.empty() && fields[0] == opening) {
            section = opening.substr(0, opening.size() - 1);
            header.assign(fields.begin() + 1, fields.end());
            continue;
        }
        if (header.empty() && opening.empty()) {
            header = fields;
            continue;
        }
        if (header.empty())
            continue;
        std::string label = section;
        if (fields[0].ends_with(':')) {
            label = fields[0].substr(0, fields[0].size() - 1);
            fields.erase(fields.begin());
        }
        for (size_t c = 0; c < fields.size() && c < header.size(); c++)
            samples[label + "." + header[c]].push_back(std::stof(fields[c]));
        if (!section.empty())
            header.clear();
    }
    return samples;
}

// Rows of as many fields as the header that holds `marker`: "<column>".
inline Samples PlainTable(const std::string& text, const std::string& marker)
{
    Samples samples;
    std::vector<std::string> header;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = Fields(line);
        if (IndexOf(fields, marker) < fields.size())
            header = fields;
        else if (!header.empty() && fields.size() == header.size())
            for (size_t c = 0; c < fields.size(); c++)
                samples[header[c]].push_back(std::stof(fields[c]));
    }
    return samples;
}

// The name=value tokens of lines that hold `marker`, units after values
// dropped.
inline Samples Pairs(const std::string& text, const std::string& marker)
{
    Samples samples;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(marker) == std::string::npos)
            continue;
        for (const std::string& field : Fields(line))
            if (const size_t equals = field.find('='); equals != std::string::npos)
                samples[field.substr(0, equals)].push_back(std::stof(field.substr(equals + 1)));
    }
    return samples;
}

// Every sample of `b` added to `a`'s.
inline Samples Merged(Samples a, const Samples& b)
{
    for (const auto& [name, values] : b)
        a[name].insert(a[name].end(), values.begin(), values.end());
    return a;
}

} // namespace tool_output

#endif
