/*
 * Cuts the text into lines and reads each with a cursor `p` that moves towards `end`, copying
 * nothing but label values with escapes. Parse passes a line to ParseLine, which picks
 * ParseComment or ParseSample; the latter reads labels through ParseLabels and ParseLabelValue. A
 * reason for failure travels back up these calls to Parse, which alone reports it to the sink. The
 * sample and label buffers are shared by these methods and overwritten by later lines, so one
 * parser cannot run two Parse calls at once.
 */
#include "ExpositionParser.h"

#include "RealNumber.h"
#include "WholeNumber.h"

#include <array>
#include <climits>

namespace tools::scrape {

namespace {

// Separate bits, because a character can be in several classes: a letter has 1 + 2 + 4 = 7, a
// colon 3, a digit 2.
enum CharClass : unsigned char { kNameStart = 1, kNameRest = 2, kLabelStart = 4, kBlank = 8 };

// Built at compile time. Bytes outside ASCII get no bits, so they end a name and cannot start one.
constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; c++) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        unsigned char bits = 0;
        if (letter || c == ':')
            bits |= kNameStart | kNameRest;
        if (digit)
            bits |= kNameRest;
        if (letter)
            bits |= kLabelStart;
        if (c == ' ' || c == '\t')
            bits |= kBlank;
        classes[c] = bits;
    }
    return classes;
}();

bool Is(char c, CharClass what)
{
    // Where char is signed, a byte such as 0xC3 would be a negative index without the cast.
    return (kClasses[static_cast<unsigned char>(c)] & what) != 0;
}

void SkipBlanks(const char*& p, const char* end)
{
    while (p < end && Is(*p, kBlank))
        p++;
}

// A metric name (or, with `labelName`, a label name) at p; empty when none.
std::string_view TakeName(const char*& p, const char* end, bool labelName = false)
{
    const char* start = p;
    if (p == end || !Is(*p, labelName ? kLabelStart : kNameStart))
        return {};
    p++;
    // kNameRest includes the colon for metric names, so label names must exclude it here: "a:b"
    // gives "a" as a label name and leaves the cursor on the colon, where the caller finds no '='.
    while (p < end && Is(*p, kNameRest) && !(labelName && *p == ':'))
        p++;
    return std::string_view(start, p - start);
}

// Only a blank or the end stops a token, so "5}" is one token and is left to the value's parser to
// judge.
std::string_view TakeToken(const char*& p, const char* end)
{
    const char* start = p;
    while (p < end && !Is(*p, kBlank))
        p++;
    return std::string_view(start, p - start);
}

// A value as Prometheus writes it: decimal or exponent notation, NaN, +Inf,
// -Inf (any case, "Infinity" too). Out of range gives the infinity or zero
// that the number rounds to.
bool ParseValue(std::string_view token, double* value)
{
    return ParseReal(token, RealSyntax{.plus = true, .special = true}, value);
}

bool ParseTimestamp(std::string_view token, int64_t* timestamp)
{
    long milliseconds = 0;
    if (!ParseWhole(token, LONG_MIN, LONG_MAX, &milliseconds))
        return false;
    *timestamp = milliseconds;
    return true;
}

// The match is exact, case included: "Counter" is not a known type. `type` is left alone when
// nothing matches.
bool ParseType(std::string_view word, MetricType* type)
{
    struct Name {
        std::string_view word;
        MetricType type;
    };
    // OpenMetrics' extra families are read as the nearest 0.0.4 type.
    static constexpr Name kNames[] = {
        {"counter", MetricType::Counter},
        {"gauge", MetricType::Gauge},
        {"histogram", MetricType::Histogram},
        {"summary", MetricType::Summary},
        {"untyped", MetricType::Untyped},
        {"unknown", MetricType::Untyped},
        {"gaugehistogram", MetricType::Histogram},
        {"stateset", MetricType::Gauge},
        {"info", MetricType::Gauge},
    };
    for (const Name& name : kNames) {
        if (name.word == word) {
            *type = name.type;
            return true;
        }
    }
    return false;
}

} // namespace

void ExpositionParser::Parse(std::string_view text, ExpositionSink& sink)
{
    // A second TYPE line counts as a repeat only within one text, so the names of the previous
    // text are dropped first.
    fTyped.NewRound();
    size_t number = 0;
    bool ended = false;
    while (!text.empty() && !ended) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // For "a\nb" the newline is at 1 and two characters go, leaving "b". A last line without a
        // newline is still parsed, since substr takes all that is left when the length is npos.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        number++;
        fSample.line = number;
        std::string_view content = line;
        // The carriage return is dropped for parsing only; a malformed line is reported with it
        // still in place.
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        if (const char* reason = ParseLine(content, sink, &ended))
            sink.OnMalformed(number, line, reason);
    }
}

const char* ExpositionParser::ParseLine(std::string_view line, ExpositionSink& sink, bool* ended)
{
    const char* p = line.data();
    const char* end = p + line.size();
    SkipBlanks(p, end);
    // An empty or blank line is not malformed.
    if (p == end)
        return nullptr;
    if (*p == '#')
        return ParseComment(std::string_view(p + 1, end - p - 1), sink, ended);
    return ParseSample(std::string_view(p, end - p), sink);
}

const char* ExpositionParser::ParseComment(std::string_view rest, ExpositionSink& sink, bool* ended)
{
    const char* p = rest.data();
    const char* end = p + rest.size();
    SkipBlanks(p, end);
    const std::string_view keyword = TakeToken(p, end);
    if (keyword == "EOF") {
        // Only blanks may follow the keyword: "# EOF" stops Parse after this line, while "# EOF x"
        // passes as a plain comment.
        SkipBlanks(p, end);
        *ended = p == end;
        return nullptr;
    }
    if (keyword != "HELP" && keyword != "TYPE")
        return nullptr; // a plain comment
    const bool help = keyword == "HELP";
    // "# TYPE" alone stops here. With a blank after it, the line goes on and fails as a bad metric
    // name instead.
    if (p == end || !Is(*p, kBlank))
        return help ? "HELP without a metric name" : "TYPE without a metric name";
    SkipBlanks(p, end);
    const std::string_view name = TakeName(p, end);
    // The name must end at a blank or the end of the line: "my-metric" gives the name "my" with
    // '-' next, and is refused.
    if (name.empty() || (p < end && !Is(*p, kBlank)))
        return help ? "bad metric name in HELP" : "bad metric name in TYPE";
    if (help)
        return nullptr; // the text itself is of no use here
    SkipBlanks(p, end);
    MetricType type = MetricType::Untyped;
    if (!ParseType(TakeToken(p, end), &type))
        return "unknown metric type";
    SkipBlanks(p, end);
    if (p != end)
        return "text after the metric type";
    // Comes after the other checks, so that a malformed TYPE line does not claim the name and a
    // correct one later in the text is still accepted.
    if (!fTyped.Add(name, true))
        return "second TYPE line for a metric";
    sink.OnType(name, type);
    return nullptr;
}

// Fills the parts of fSample other than the line number, which Parse has set. The sink is called
// only once the whole line has parsed, so it does not see half a sample.
const char* ExpositionParser::ParseSample(std::string_view line, ExpositionSink& sink)
{
    const char* p = line.data();
    const char* end = p + line.size();
    fSample.name = TakeName(p, end);
    if (fSample.name.empty())
        return "bad metric name";
    fSample.series = fSample.name;
    fLabels.clear();
    SkipBlanks(p, end);
    if (p < end && *p == '{') {
        p++;
        if (const char* reason = ParseLabels(p, end))
            return reason;
        // `line` begins at the name, because ParseLine skipped the blanks before it. Blanks inside
        // are kept: `up {a="1"} 3` gives the series `up {a="1"}`.
        fSample.series = std::string_view(line.data(), p - line.data());
        SkipBlanks(p, end);
    } else if (p < end && p == fSample.name.data() + fSample.name.size()) {
        // The cursor has not moved since the name, so neither a blank nor a brace follows it, as
        // in "my-metric 1".
        return "bad metric name";
    }
    if (p == end)
        return "missing value";
    if (!ParseValue(TakeToken(p, end), &fSample.value))
        return "bad value";
    SkipBlanks(p, end);
    // fSample outlives the line; without the reset a sample with no timestamp would carry the one
    // before it.
    fSample.timestamp.reset();
    if (p < end) {
        int64_t timestamp = 0;
        if (!ParseTimestamp(TakeToken(p, end), &timestamp))
            return "bad timestamp";
        fSample.timestamp = timestamp;
        SkipBlanks(p, end);
        if (p != end)
            return "text after the timestamp";
    }
    // Set last, since fLabels may move its storage while labels are being added.
    fSample.labels = std::span<const Label>(fLabels.data(), fLabels.size());
    sink.OnSample(fSample);
    return nullptr;
}

// The labels after "{", through the closing "}".
const char* ExpositionParser::ParseLabels(const char*& p, const char* end)
{
    for (;;) {
        SkipBlanks(p, end);
        // Accepts "{}" and also a comma before the brace, as in `{a="1",}`, because the loop
        // returns here after each comma. A comma alone, "{,}", fails as a bad label name.
        if (p < end && *p == '}') {
            p++;
            break;
        }
        const std::string_view name = TakeName(p, end, true);
        if (name.empty())
            return "bad label name";
        for (const Label& label : fLabels)
            if (label.name == name)
                return "the same label twice";
        SkipBlanks(p, end);
        if (p == end || *p != '=')
            return "no '=' after a label name";
        p++;
        SkipBlanks(p, end);
        if (p == end || *p != '"')
            return "label value not in quotes";
        p++;
        // The label goes in with an empty value, which ParseLabelValue then fills in or marks as
        // escaped by its index.
        fLabels.push_back({name, {}});
        if (const char* reason = ParseLabelValue(p, end, fLabels.size() - 1))
            return reason;
        SkipBlanks(p, end);
        if (p < end && *p == ',') {
            p++;
            continue;
        }
        if (p < end && *p == '}') {
            p++;
            break;
        }
        return "no ',' or '}' after a label value";
    }
    // Escaped values live in fUnescaped, which may have moved while it grew.
    for (size_t i = 0; i < fLabels.size(); i++)
        if (fEscaped[i])
            fLabels[i].value = fUnescaped[i];
    return nullptr;
}

// The value after the opening quote, through the closing one.
const char* ExpositionParser::ParseLabelValue(const char*& p, const char* end, size_t label)
{
    // The two buffers grow but do not shrink, so they can be longer than fLabels and hold entries
    // of earlier lines. Each value therefore sets its own flag below.
    if (fEscaped.size() <= label) {
        fEscaped.resize(label + 1);
        fUnescaped.resize(label + 1);
    }
    const char* start = p;
    // A value without a backslash or NUL ends at its quote and stays a view into the text;
    // anything else falls through to the copying path.
    while (p < end && *p != '"' && *p != '\\' && *p != '\0')
        p++;
    if (p < end && *p == '"') {
        fEscaped[label] = false;
        fLabels[label].value = std::string_view(start, p - start);
        p++;
        return nullptr;
    }
    std::string& value = fUnescaped[label];
    // Starts with the plain part already passed. For `a\"b` that is "a"; the loop then adds the
    // quote and "b", giving `a"b`.
    value.assign(start, p - start);
    fEscaped[label] = true;
    while (p < end && *p != '"') {
        if (*p == '\0')
            return "NUL byte in a label value";
        if (*p != '\\') {
            value.push_back(*p++);
            continue;
        }
        // A backslash as the last character leaves the loop and is reported as a missing closing
        // quote.
        if (++p == end)
            break;
        // The escaped character is consumed here, so an escaped quote does not end the loop.
        switch (*p++) {
        case '\\':
            value.push_back('\\');
            break;
        case '"':
            value.push_back('"');
            break;
        case 'n':
            value.push_back('\n');
            break;
        default:
            return "unknown escape in a label value";
        }
    }
    if (p == end)
        return "label value without its closing quote";
    p++;
    return nullptr;
}

} // namespace tools::scrape
