/*
 * Builds one BMessage from command-line arguments and refuses it when the viewer could not use it.
 * Parse runs an option parser whose handlers write straight into fMessage: an operand passes
 * through ParseField, AddValues and AddValue, adding to what earlier operands left there.
 * CheckForViewer judges the message as a whole, when ToViewer says it applies. Failures go through
 * Fail, which leaves the reason in fError for the handlers to return.
 */
#include "SendCommandLine.h"

#include "RealNumber.h"
#include "StatProtocol.h"
#include "WholeNumber.h"

#include <Point.h>

#include <algorithm>
#include <limits>

namespace tools::send {

const char* const SendCommandLine::kDefaultSignature = stat_protocol::kViewerSignature;

namespace {

const uint32 kDefaultWhat = stat_protocol::kStatCode;

// Keeps empty parts: "1,,2" gives three, and an empty text gives one empty part, so AddValues
// tries at least one value.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Reals in the tools' grammar with a '+', nan and inf; whole numbers in
// decimal or 0x hexadecimal, with a '+'.
constexpr RealSyntax kReal{.plus = true, .special = true};
constexpr WholeSyntax kWhole{.plus = true, .hex = true};

// The limits of Whole go along as the range because `number` is a long: where that has 64 bits,
// the cast to uint32 would turn 4294967296 into 0.
template <typename Whole> bool ParseInteger(const std::string& text, Whole* value)
{
    long number = 0;
    if (!ParseWhole(text, std::numeric_limits<Whole>::min(), std::numeric_limits<Whole>::max(),
                    &number, kWhole))
        return false;
    *value = Whole(number);
    return true;
}

bool ParseBool(const std::string& text, bool* value)
{
    if (text == "true" || text == "1")
        *value = true;
    else if (text == "false" || text == "0")
        *value = false;
    else
        return false;
    return true;
}

// Wants exactly two coordinates, so "1" and "1,2,3" fail. When only the second is bad, `point` may
// already hold the first; callers must not use it after false.
bool ParsePoint(const std::string& text, BPoint* point)
{
    const std::vector<std::string> coordinates = Split(text, ',');
    return coordinates.size() == 2 && ParseReal(coordinates[0], kReal, &point->x) &&
           ParseReal(coordinates[1], kReal, &point->y);
}

// 'stat', stat (four characters), or a number.
bool ParseWhat(std::string text, uint32* what)
{
    if (text.size() == 6 && text.front() == '\'' && text.back() == '\'')
        text = text.substr(1, 4);
    // Numbers are tried before characters, so 1234 is the number and not a code of four digits.
    if (ParseInteger(text, what))
        return true;
    if (text.size() != 4)
        return false;
    *what = 0;
    // The first character ends up in the highest byte: stat becomes 0x73746174. Without the
    // unsigned cast, a byte from 0x80 up could be sign-extended and overwrite the characters
    // before it.
    for (char c : text)
        *what = (*what << 8) | static_cast<unsigned char>(c);
    return true;
}

std::string DefaultType(const std::string& name)
{
    if (name == stat_protocol::kIdField)
        return "string";
    if (name == stat_protocol::kWindowPositionField)
        return "point";
    return "float";
}

} // namespace

SendCommandLine::SendCommandLine() : fMessage(kDefaultWhat) {}

// The handlers capture `this` and fill its members, so the returned parser must not be used after
// this object is gone or has moved.
OptionParser SendCommandLine::Parser()
{
    OptionParser parser(
        "zentrel-send", "[OPTION...] FIELD...",
        "Sends one message to the running application (by default Zentrel, " +
            std::string(kDefaultSignature) +
            ") and exits 0 once it is sent. FIELD is name=value[,value...] or "
            "name:type=value[,value...]; type is one of string, float, double, int32, int64, bool "
            "(true, false, 1, 0) and point (x,y; several points separated by ';'). Without a type, "
            "\"id\" is a string, \"window_position\" a point and every other field a float, as in "
            "zentrel-send id=build load=0.5,0.7 pulse_rate=100000.");
    parser.Text("--signature", "SIG", "the application to send to", &fSignature);
    parser.Value("--what", "CODE", "the message code: four characters (default stat) or a number",
                 [this](const std::string& value) -> std::optional<std::string> {
                     if (!ParseWhat(value, &fMessage.what))
                         return std::string("is not a message code (four characters or a number)");
                     return std::nullopt;
                 });
    parser.Time("--timeout",
                "give up when the application takes no message this long (default: wait)",
                kMilliseconds, Duration(0), std::chrono::hours(24 * 365),
                [this](Duration timeout) { fTimeout = timeout.count(); });
    parser.Operands([this](const std::string& field) -> std::optional<std::string> {
        if (ParseField(field) != B_OK)
            return fError;
        return std::nullopt;
    });
    // This can't be done per operand: "id" may be the last field given, and its absence shows only
    // once the others are in.
    parser.Check([this]() -> std::optional<std::string> {
        if (ToViewer() && CheckForViewer() != B_OK)
            return fError;
        return std::nullopt;
    });
    parser.Footer("Exit status: 0 once the message is sent; 1 for bad usage or a message that "
                  "Zentrel would drop or misread (no \"id\" string, no other field, a "
                  "\"pulse_rate\" that is no float, a \"window_position\" that is no point, a code "
                  "it does not know), sending nothing; 2 when no application runs under the "
                  "signature; 3 when it went away before it took the message.");
    return parser;
}

// The parser is local, so what is needed later is copied out of it; fHelp and fVersion stay
// untouched when parsing fails.
status_t SendCommandLine::Parse(const std::vector<std::string>& arguments)
{
    OptionParser parser = Parser();
    if (!parser.Parse(arguments))
        return Fail(parser.Error());
    fHelp = parser.WantsHelp();
    fVersion = parser.WantsVersion();
    return B_OK;
}

// The codes Zentrel handles: its 'stat' message, the four display modes
// and the request to quit.
status_t SendCommandLine::CheckForViewer()
{
    static const uint32 kViewerCodes[] = {
        stat_protocol::kStatCode, 'm_of', 'm_sc', 'm_al', 'm_av', '_QRQ'};
    if (std::find(std::begin(kViewerCodes), std::end(kViewerCodes), fMessage.what) ==
        std::end(kViewerCodes))
        return Fail("Zentrel knows no such message code (stat, m_of, m_sc, m_al, m_av, _QRQ)");
    // Only the 'stat' code has its fields checked; the other codes pass with whatever fields they
    // have, or none.
    return fMessage.what == kDefaultWhat ? CheckStat() : B_OK;
}

// A 'stat' message that the viewer would drop or misread.
status_t SendCommandLine::CheckStat()
{
    type_code type;
    if (fMessage.GetInfo(stat_protocol::kIdField, &type) != B_OK)
        return Fail("the message has no \"id\", so Zentrel would drop it");
    if (type != B_STRING_TYPE)
        return Fail("\"id\" is not a string, so Zentrel would drop the message");
    // CountNames counts names, not values, and includes "id": id=a,b alone gives 1, while id=a
    // load=1 gives 2.
    if (fMessage.CountNames(B_ANY_TYPE) < 2)
        return Fail("the message has no fields besides \"id\", so Zentrel would show nothing");
    // GetInfo fails for an absent field, which is fine here: the field is optional and only a
    // wrong type is refused.
    if (fMessage.GetInfo(stat_protocol::kPulseRateField, &type) == B_OK && type != B_FLOAT_TYPE)
        return Fail("\"pulse_rate\" is not a float, so Zentrel would show it as a probe");
    if (fMessage.GetInfo(stat_protocol::kWindowPositionField, &type) == B_OK &&
        type != B_POINT_TYPE)
        return Fail("\"window_position\" is not a point, so Zentrel would ignore it");
    return B_OK;
}

status_t SendCommandLine::ParseField(const std::string& argument)
{
    // The first '=' ends the name, so a value may itself contain one: id=a=b gives the value a=b.
    const size_t equals = argument.find('=');
    if (equals == std::string::npos)
        return Fail("\"" + argument + "\" is not name=value");
    std::string name = argument.substr(0, equals);
    std::string type;
    // Searched in the name alone, so colons in values don't matter. The last one counts:
    // a:b:float=1 names the field a:b, but a:b=1 takes b as the type.
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos) {
        type = name.substr(colon + 1);
        name.erase(colon);
    }
    if (name.empty())
        return Fail("\"" + argument + "\" has no field name");
    // Also reached for an empty type, as in load:=1, which is then a float.
    if (type.empty())
        type = DefaultType(name);
    return AddValues(name, type, argument.substr(equals + 1));
}

status_t SendCommandLine::AddValues(const std::string& name, const std::string& type,
                                    const std::string& values)
{
    // A comma lies within a point, hence the other separator: 1,2;3,4 makes two points. Strings
    // are split at commas like numbers, so id=a,b adds two strings.
    for (const std::string& value : Split(values, type == "point" ? ';' : ',')) {
        // AddValue has already set fError. Values added before the bad one stay in fMessage, so it
        // must not be sent after a failure.
        if (AddValue(name, type, value) != B_OK)
            return B_BAD_VALUE;
    }
    return B_OK;
}

status_t SendCommandLine::AddValue(const std::string& name, const std::string& type,
                                   const std::string& value)
{
    const char* field = name.c_str();
    status_t added = B_BAD_VALUE;
    bool parsed = true;
    if (type == "string") {
        added = fMessage.AddString(field, value.c_str());
    } else if (type == "float") {
        float number;
        // The comma expression is true whatever AddFloat returns, so `parsed` speaks only of the
        // text and `added` only of the message. A text that doesn't parse skips the add and leaves
        // `number` unread. The branches below work the same way.
        parsed =
            ParseReal(value, kReal, &number) && (added = fMessage.AddFloat(field, number), true);
    } else if (type == "double") {
        double number;
        parsed =
            ParseReal(value, kReal, &number) && (added = fMessage.AddDouble(field, number), true);
    } else if (type == "int32") {
        int32 number;
        parsed = ParseInteger(value, &number) && (added = fMessage.AddInt32(field, number), true);
    } else if (type == "int64") {
        int64 number;
        parsed = ParseInteger(value, &number) && (added = fMessage.AddInt64(field, number), true);
    } else if (type == "bool") {
        bool flag;
        parsed = ParseBool(value, &flag) && (added = fMessage.AddBool(field, flag), true);
    } else if (type == "point") {
        BPoint point;
        parsed = ParsePoint(value, &point) && (added = fMessage.AddPoint(field, point), true);
    } else {
        return Fail("field " + name + ": unknown type \"" + type +
                    "\" (string, float, double, int32, int64, bool, point)");
    }
    // Asked before `added`, which still holds its initial B_BAD_VALUE when the text didn't parse
    // and would give the vaguer "cannot be added".
    if (!parsed)
        return Fail("field " + name + ": \"" + value + "\" is not a " + type);
    // BMessage keeps one type per field name: load:float=1 followed by load:int32=2 ends here.
    if (added == B_BAD_TYPE)
        return Fail("field " + name + ": given as " + type + " after another type");
    if (added != B_OK)
        return Fail("field " + name + ": cannot be added");
    return B_OK;
}

// Returns the status so that a caller can store the reason and leave in one statement; a later
// failure replaces the text.
status_t SendCommandLine::Fail(const std::string& error)
{
    fError = error;
    return B_BAD_VALUE;
}

} // namespace tools::send
