/*
 * Reads a statsd line in two steps. Parse cuts it into name, values, type and optional sections,
 * and checks all but the values. ParseNumbers or CheckMembers then takes the values, depending on
 * the type, and relies on a line that Parse accepted. The first fault found ends the work and its
 * reason is passed up unchanged.
 */
#include "LineParser.h"

#include "RealNumber.h"

#include <cfloat>
#include <cmath>

namespace tools::statsd {

namespace {

bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

const char* LineParser::Parse(std::string_view line, StatsdLine* out)
{
    if (line.empty())
        return "empty line";
    // One pass finds the first ':', the '|' after it, and the bytes that do
    // not belong.
    constexpr size_t kMaxPipes = 3; // values|type|@rate|#tags
    // npos means that the scan is still inside the name; later colons belong to the values and do
    // not move it.
    size_t colon = std::string_view::npos;
    // One place more than the allowed pipes: it holds either the end of the line or the pipe that
    // is one too many.
    size_t pipes[kMaxPipes + 1];
    size_t pipeCount = 0;
    bool badNameByte = false;
    for (size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        // A NUL is refused anywhere in the line, before any other fault is reported.
        if (c == '\0')
            return "NUL byte";
        if (colon == std::string_view::npos) {
            if (c == ':')
                colon = i;
            else
                badNameByte |= IsControl(c) || c == '|';
        } else if (c == '|' && pipeCount <= kMaxPipes) {
            // Storing stops after the fourth pipe, so pipes cannot overflow, and a count of 4 is
            // enough to tell that there are too many.
            pipes[pipeCount++] = i;
        }
    }
    if (colon == std::string_view::npos)
        return "no value";
    *out = StatsdLine();
    out->name = line.substr(0, colon);
    // The bad byte was only noted during the scan, so that a missing or overlong name is reported
    // ahead of it.
    if (const char* reason = ParseName(out->name, badNameByte))
        return reason;
    if (pipeCount == 0)
        return "no type";
    if (pipeCount > kMaxPipes)
        return "unknown section";
    // The end of the line acts as a last pipe, so part needs no special case. In "a:1|c|@0.5"
    // pipes becomes 3, 5, 10: part(0) takes 1 byte from 4, "c", and part(1) takes 4 bytes from 6,
    // "@0.5".
    pipes[pipeCount] = line.size();
    // The part of the line after the k-th '|'.
    const auto part = [&](size_t k) {
        return line.substr(pipes[k] + 1, pipes[k + 1] - pipes[k] - 1);
    };
    out->values = line.substr(colon + 1, pipes[0] - colon - 1);
    if (out->values.empty())
        return "no value";
    if (const char* reason = ParseType(part(0), &out->type))
        return reason;
    bool seenRate = false;
    bool seenTags = false;
    // Rate and tags may come in either order. A trailing '|' makes an empty section, which is
    // refused.
    for (size_t k = 1; k < pipeCount; k++)
        if (const char* reason = ParseSection(part(k), out, &seenRate, &seenTags))
            return reason;
    return nullptr;
}

const char* LineParser::ParseName(std::string_view name, bool badByte)
{
    if (name.empty())
        return "no name";
    if (name.size() > kMaxNameLength)
        return "name longer than 255 bytes";
    if (badByte)
        return "control character in name";
    return nullptr;
}

const char* LineParser::ParseType(std::string_view type, MetricType* out)
{
    // Three spellings share the Timer type, so nothing after this point tells them apart.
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
    // A second rate fails this test and ends as an unknown section; a second set of tags does
    // likewise below.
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
    // Written as a negated range so that a NaN, for which every comparison is false, is refused
    // too.
    if (!ParseReal(rate, RealSyntax(), &value) || !(value >= kMinSampleRate && value <= 1))
        return "bad sample rate";
    *out = value;
    return nullptr;
}

const char* LineParser::ParseNumbers(const StatsdLine& line, std::vector<StatsdNumber>* out)
{
    out->clear();
    std::string_view rest = line.values;
    for (;;) {
        // "1:2:3" gives three numbers. For the last one colon is npos, so substr takes all that is
        // left.
        const size_t colon = rest.find(':');
        StatsdNumber number;
        if (const char* reason =
                ParseNumber(rest.substr(0, colon), line.type == MetricType::Gauge, &number))
            return reason;
        out->push_back(number);
        if (colon == std::string_view::npos)
            return nullptr;
        rest.remove_prefix(colon + 1);
    }
}

const char* LineParser::CheckMembers(const StatsdLine& line)
{
    const std::string_view values = line.values;
    // front() and back() need a non-empty text, which Parse ensures by refusing a line without
    // values. "a:b" passes; ":a", "a:" and "a::b" do not.
    if (values.front() == ':' || values.back() == ':' ||
        values.find("::") != std::string_view::npos)
        return "empty set member";
    return nullptr;
}

const char* LineParser::ParseNumber(std::string_view text, bool signIsDelta, StatsdNumber* out)
{
    // For a gauge the sign itself marks a change: "-5" lowers it by 5 rather than setting it to
    // -5. The value keeps its sign, so a delta can simply be added.
    out->delta = signIsDelta && !text.empty() && (text[0] == '+' || text[0] == '-');
    const RealRead read = ReadReal(text, RealSyntax{.plus = true}, &out->value);
    if (read == RealRead::kOutOfRange)
        return "value out of range";
    if (read != RealRead::kNumber)
        return "bad value";
    // The viewer keeps floats: a larger value would show as infinite.
    if (std::fabs(out->value) > FLT_MAX)
        return "value out of range";
    return nullptr;
}

} // namespace tools::statsd
