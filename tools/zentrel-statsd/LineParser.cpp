#include "LineParser.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr std::string_view kNul("\0", 1);

bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// The text before the first `separator`, and `rest` moved past it; the whole
// text when there is none.
std::string_view TakeUntil(std::string_view* rest, char separator)
{
    const size_t at = rest->find(separator);
    const std::string_view head = rest->substr(0, at);
    rest->remove_prefix(at == std::string_view::npos ? rest->size() : at + 1);
    return head;
}

} // namespace

const char* LineParser::Parse(std::string_view line, StatsdLine* out)
{
    if (line.empty())
        return "empty line";
    if (line.find(kNul) != std::string_view::npos)
        return "NUL byte";
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return "no value";
    *out = StatsdLine();
    out->name = line.substr(0, colon);
    if (const char* reason = ParseName(out->name))
        return reason;
    std::string_view rest = line.substr(colon + 1);
    if (rest.find('|') == std::string_view::npos)
        return "no type";
    out->values = TakeUntil(&rest, '|');
    if (out->values.empty())
        return "no value";
    // "a:1|c|" has an empty last section, "a:1|c" none at all.
    const bool sectionsFollow = rest.find('|') != std::string_view::npos;
    if (const char* reason = ParseType(TakeUntil(&rest, '|'), &out->type))
        return reason;
    bool seenRate = false;
    bool seenTags = false;
    while (sectionsFollow) {
        const bool last = rest.find('|') == std::string_view::npos;
        if (const char* reason = ParseSection(TakeUntil(&rest, '|'), out, &seenRate, &seenTags))
            return reason;
        if (last)
            break;
    }
    return nullptr;
}

const char* LineParser::ParseName(std::string_view name)
{
    if (name.empty())
        return "no name";
    if (name.size() > kMaxNameLength)
        return "name longer than 255 bytes";
    for (char c : name)
        if (IsControl(c) || c == '|')
            return "control character in name";
    return nullptr;
}

const char* LineParser::ParseType(std::string_view type, MetricType* out)
{
    if (type == "c")
        *out = MetricType::Counter;
    else if (type == "g")
        *out = MetricType::Gauge;
    else if (type == "ms" || type == "h" || type == "d")
        *out = MetricType::Timer;
    else if (type == "s")
        *out = MetricType::Set;
    else
        return type.empty() ? "no type" : "unknown type";
    return nullptr;
}

const char* LineParser::ParseSection(std::string_view section, StatsdLine* out, bool* seenRate,
                                     bool* seenTags)
{
    if (!section.empty() && section[0] == '@' && !*seenRate) {
        *seenRate = true;
        return ParseRate(section.substr(1), &out->sampleRate);
    }
    if (!section.empty() && section[0] == '#' && !*seenTags) {
        *seenTags = true;
        out->tags = section.substr(1);
        for (char c : out->tags)
            if (IsControl(c))
                return "control character in tags";
        return nullptr;
    }
    return "unknown section";
}

const char* LineParser::ParseRate(std::string_view rate, double* out)
{
    double value = 0;
    const auto [end, error] = std::from_chars(rate.data(), rate.data() + rate.size(), value);
    if (rate.empty() || error != std::errc() || end != rate.data() + rate.size() ||
        !(value > 0 && value <= 1))
        return "bad sample rate";
    *out = value;
    return nullptr;
}

const char* LineParser::ParseNumbers(const StatsdLine& line, std::vector<StatsdNumber>* out)
{
    out->clear();
    std::string_view rest = line.values;
    for (;;) {
        const bool last = rest.find(':') == std::string_view::npos;
        StatsdNumber number;
        if (const char* reason =
                ParseNumber(TakeUntil(&rest, ':'), line.type == MetricType::Gauge, &number))
            return reason;
        out->push_back(number);
        if (last)
            return nullptr;
    }
}

const char* LineParser::CheckMembers(const StatsdLine& line)
{
    const std::string_view values = line.values;
    if (values.front() == ':' || values.back() == ':' ||
        values.find("::") != std::string_view::npos)
        return "empty set member";
    return nullptr;
}

const char* LineParser::ParseNumber(std::string_view text, bool signIsDelta, StatsdNumber* out)
{
    out->delta = signIsDelta && !text.empty() && (text[0] == '+' || text[0] == '-');
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text[0] == '+')
        return "bad value";
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out->value);
    if (error == std::errc::result_out_of_range)
        return "value out of range";
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(out->value))
        return "bad value";
    // The viewer keeps floats: a larger value would show as infinite.
    if (std::fabs(out->value) > FLT_MAX)
        return "value out of range";
    return nullptr;
}
