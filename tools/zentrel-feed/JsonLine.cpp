/*
 * Reads one JSON object by recursive descent and sends its numbers to the sink. The same functions
 * walk the text twice: once with `emit` off, which only checks the syntax, then with it on, which
 * looks up probes and gives samples. Both walks share the position fAt and the dotted name fPath,
 * so Walk resets them. When the first walk fails, fAt is where the reported text starts.
 */
#include "JsonLine.h"

#include "FieldSplitter.h"
#include "Number.h"

#include <charconv>

namespace tools::feed {

namespace {

void AppendUtf8(uint32 code, std::string* text)
{
    // 0xe9, for example, takes the two-byte form: 0xc3, then 0xa9.
    if (code < 0x80) {
        *text += char(code);
    } else if (code < 0x800) {
        *text += char(0xc0 | (code >> 6));
        *text += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        *text += char(0xe0 | (code >> 12));
        *text += char(0x80 | ((code >> 6) & 0x3f));
        *text += char(0x80 | (code & 0x3f));
    } else {
        *text += char(0xf0 | (code >> 18));
        *text += char(0x80 | ((code >> 12) & 0x3f));
        *text += char(0x80 | ((code >> 6) & 0x3f));
        *text += char(0x80 | (code & 0x3f));
    }
}

} // namespace

// Checks the whole line first, so that a malformed one gives no sample.
void JsonLine::Parse(std::string_view line, ProbeTable* probes, LineSink* sink)
{
    fLine = line;
    fProbes = probes;
    fSink = sink;
    if (!Walk(false)) {
        // An unfinished line is shown whole.
        sink->BadToken(fAt < line.size() ? line.substr(fAt) : line);
        return;
    }
    // `emit` has no say in what is accepted, so this walk succeeds where the first did and its
    // result is not needed.
    Walk(true);
}

bool JsonLine::Walk(bool emit)
{
    fAt = 0;
    fPath.clear();
    SkipBlanks();
    if (!Object(0, emit))
        return false;
    SkipBlanks();
    return fAt == fLine.size();
}

void JsonLine::SkipBlanks()
{
    while (fAt < fLine.size() &&
           (FieldSplitter::IsBlank(fLine[fAt]) || fLine[fAt] == '\r' || fLine[fAt] == '\n'))
        fAt++;
}

bool JsonLine::Expect(char c)
{
    // Blanks are skipped even when `c` is not there, but only a match is consumed, so callers can
    // try one character and then another.
    SkipBlanks();
    if (fAt >= fLine.size() || fLine[fAt] != c)
        return false;
    fAt++;
    return true;
}

bool JsonLine::Object(int depth, bool emit)
{
    // The outermost object has depth 0, so 65 levels are read and the 66th is refused.
    if (depth > kMaxDepth || !Expect('{'))
        return false;
    if (Expect('}'))
        return true;
    // The length to cut fPath back to after each member: in {"cpu":{"user":3}} it grows to "cpu",
    // then "cpu.user", and shrinks back the same way.
    const size_t outer = fPath.size();
    std::string name;
    do {
        SkipBlanks();
        name.clear();
        if (!String(&name) || !Expect(':'))
            return false;
        if (outer > 0)
            fPath += '.';
        fPath += name;
        if (!Value(depth, emit, false))
            return false;
        fPath.resize(outer);
    } while (Expect(','));
    return Expect('}');
}

bool JsonLine::Array(int depth, bool emit)
{
    if (depth > kMaxDepth || !Expect('['))
        return false;
    if (Expect(']'))
        return true;
    do {
        // Elements add nothing to fPath: {"load":[1,2]} gives two samples of "load".
        if (!Value(depth, emit, true))
            return false;
    } while (Expect(','));
    return Expect(']');
}

// Objects and arrays inside an array are read but give no samples.
bool JsonLine::Value(int depth, bool emit, bool inArray)
{
    SkipBlanks();
    if (fAt >= fLine.size())
        return false;
    switch (fLine[fAt]) {
    case '{':
        // Once off, `emit` stays off for everything deeper: {"a":[[1,2],3]} gives only the 3.
        return Object(depth + 1, emit && !inArray);
    case '[':
        return Array(depth + 1, emit && !inArray);
    case '"': {
        std::string ignored;
        return String(&ignored);
    }
    default:
        return Bare(emit);
    }
}

// A number, true, false or null.
bool JsonLine::Bare(bool emit)
{
    const size_t start = fAt;
    static constexpr std::string_view kEnds = ",]} \t\r\n";
    while (fAt < fLine.size() && kEnds.find(fLine[fAt]) == std::string_view::npos)
        fAt++;
    const std::string_view word = fLine.substr(start, fAt - start);
    if (word == "true" || word == "false" || word == "null")
        return true;
    float value;
    // ParseNumber takes quotes off, so '3' in single quotes would pass as a number; JSON has no
    // such strings.
    if (word.starts_with('\'') || !ParseNumber(word, &value)) {
        fAt = start;
        return false;
    }
    if (emit) {
        // Find adds names it does not know, so it must wait for the second walk: a malformed text
        // then leaves no probes behind.
        const int32 probe = fProbes->Find(fPath);
        if (probe == ProbeTable::kNoProbe)
            fSink->BadToken(fPath);
        else
            fSink->Sample(probe, value);
    }
    return true;
}

// A string; a bad one leaves the position at its start, for the report.
bool JsonLine::String(std::string* text)
{
    if (fAt >= fLine.size() || fLine[fAt] != '"')
        return false;
    const size_t start = fAt++;
    while (fAt < fLine.size()) {
        const char c = fLine[fAt++];
        if (c == '"')
            return true;
        if (c != '\\')
            *text += c;
        else if (!Escape(text))
            break;
    }
    fAt = start;
    return false;
}

// The escape after a backslash; a \u pair of surrogates is one character.
bool JsonLine::Escape(std::string* text)
{
    if (fAt >= fLine.size())
        return false;
    const char c = fLine[fAt++];
    static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
    if (const size_t simple = kFrom.find(c); simple != std::string_view::npos) {
        *text += kTo[simple];
        return true;
    }
    const auto hex = [this](uint32* code) {
        if (fAt + 4 > fLine.size())
            return false;
        const char* begin = fLine.data() + fAt;
        // from_chars stops at the first character that is no hex digit, so "00g1" is caught by
        // `stop`, not by `error`.
        const auto [stop, error] = std::from_chars(begin, begin + 4, *code, 16);
        fAt += 4;
        return error == std::errc() && stop == begin + 4;
    };
    uint32 code = 0;
    if (c != 'u' || !hex(&code))
        return false;
    if (code >= 0xd800 && code < 0xdc00) {
        if (fLine.substr(fAt, 2) != "\\u")
            return false;
        fAt += 2;
        uint32 low = 0;
        if (!hex(&low) || low < 0xdc00 || low >= 0xe000)
            return false;
        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
    }
    AppendUtf8(code, text);
    return true;
}

} // namespace tools::feed
