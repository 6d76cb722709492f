// zentrel-send's command line: arguments to message fields, and refusals.
#include "SendCommandLine.h"

#include <Point.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace tools;
using namespace tools::send;

namespace {

// A compact rendering of a message's fields: "name:TYPE=v1,v2 ...".
std::string Describe(const BMessage& message)
{
    std::ostringstream out;
    char* name;
    type_code type;
    int32 count;
    // GetInfo takes fields of any type by index and fails past the last one, which ends the loop.
    // Fields come out in the message's own order, so the expected strings pin that order as well
    // as the values.
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        out << (i > 0 ? " " : "") << name << ":";
        for (int32 v = 0; v < count; v++) {
            out << (v > 0 ? "," : "");
            // The letter before a value tells the types apart: 3 is "f3" as a float but "i3" as an
            // int32, so a value stored under the wrong type fails the comparison.
            switch (type) {
            case B_STRING_TYPE:
                out << "s'" << message.FindString(name, v) << "'";
                break;
            case B_FLOAT_TYPE: {
                float value;
                message.FindFloat(name, v, &value);
                // The stream's default precision is six significant digits: 100000 prints in full,
                // but 1000000 would print as 1e+06. New float and double rows have to expect that
                // form.
                out << "f" << value;
                break;
            }
            case B_DOUBLE_TYPE: {
                double value;
                message.FindDouble(name, v, &value);
                out << "d" << value;
                break;
            }
            case B_INT32_TYPE: {
                int32 value;
                message.FindInt32(name, v, &value);
                out << "i" << value;
                break;
            }
            case B_INT64_TYPE: {
                int64 value;
                message.FindInt64(name, v, &value);
                out << "l" << value;
                break;
            }
            case B_BOOL_TYPE: {
                bool value;
                message.FindBool(name, v, &value);
                out << (value ? "true" : "false");
                break;
            }
            case B_POINT_TYPE: {
                BPoint value;
                message.FindPoint(name, v, &value);
                out << "p(" << value.x << "," << value.y << ")";
                break;
            }
            default:
                out << "?";
            }
        }
    }
    return out.str();
}

TEST(SendCommandLine, TurnsArgumentsIntoFields)
{
    // Without a type, id becomes a string, window_position a point and the other names here
    // floats. A type follows the last ':', so "a:b:int32" is the field "a:b". ',' separates
    // values, but ';' separates points. Integers take a sign and 0x but no octal, so "010" is 10.
    // As a float, 1e39 becomes infinity and 1e-50 becomes 0. A name given twice adds a second
    // value to its field.
    const struct {
        std::vector<std::string> arguments;
        std::string fields;
    } kCases[] = {
        {{}, ""},
        {{"id=build"}, "id:s'build'"},
        {{"id="}, "id:s''"},
        {{"load=0.5,1.5,-2"}, "load:f0.5,f1.5,f-2"},
        {{"window_position=40,60.5"}, "window_position:p(40,60.5)"},
        {{"path:point=1,2;3,4"}, "path:p(1,2),p(3,4)"},
        {{"name:string=a,b"}, "name:s'a',s'b'"},
        {{"ratio:double=0.25"}, "ratio:d0.25"},
        {{"count:int32=-7,0x10"}, "count:i-7,i16"},
        {{"big:int64=9000000000"}, "big:l9000000000"},
        {{"n:int64=010,+5,-0x10,0XfF"}, "n:l10,l5,l-16,l255"},
        {{"v=+2,1e-50,1e39,-inf"}, "v:f2,f0,finf,f-inf"},
        {{"on:bool=true,0"}, "on:true,false"},
        {{"id:float=3"}, "id:f3"},
        {{"x=1", "x=2"}, "x:f1,f2"},
        {{"pulse_rate=100000", "id=a", "cpu=3"}, "pulse_rate:f100000 id:s'a' cpu:f3"},
        {{"a:b:int32=1"}, "a:b:i1"},
    };
    for (const auto& test : kCases) {
        // Zentrel would refuse most of these; another application takes them.
        std::vector<std::string> arguments = {"--signature", "application/x-test"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        // A new parser for each row, so that no field or error of the row before can show up in
        // this one.
        SendCommandLine commandLine;
        ASSERT_EQ(commandLine.Parse(arguments), B_OK) << commandLine.Error();
        EXPECT_EQ(Describe(commandLine.Message()), test.fields);
        EXPECT_EQ(commandLine.Message().what, uint32('stat'));
    }
}

TEST(SendCommandLine, ReadsOptions)
{
    SendCommandLine commandLine;
    ASSERT_EQ(commandLine.Parse({"--signature", "application/x-other", "--what", "ping",
                                 "--timeout", "250", "v=1"}),
              B_OK);
    EXPECT_EQ(commandLine.Signature(), "application/x-other");
    EXPECT_EQ(commandLine.Message().what, uint32('ping'));
    // The option is in milliseconds and Timeout() in microseconds: 250 * 1000 = 250000.
    EXPECT_EQ(commandLine.Timeout(), 250000);

    SendCommandLine defaults;
    // The quotes are part of the argument here, and the code is the four characters between them.
    // This code needs no fields, unlike 'stat'.
    ASSERT_EQ(defaults.Parse({"--what", "'m_sc'"}), B_OK);
    EXPECT_EQ(defaults.Message().what, uint32('m_sc'));
    EXPECT_EQ(defaults.Signature(), "application/x-vnd.tolvek-zentrel");
    EXPECT_EQ(defaults.Timeout(), B_INFINITE_TIMEOUT);

    SendCommandLine numeric;
    // The number holds the same four bytes as the text: 0x73 's', 0x74 't', 0x61 'a', 0x74 't'.
    // With the default signature a 'stat' message also needs an id and one more field, hence the
    // two arguments.
    ASSERT_EQ(numeric.Parse({"--what", "0x73746174", "id=a", "v=1"}), B_OK);
    EXPECT_EQ(numeric.Message().what, uint32('stat'));

    SendCommandLine help;
    // "id=x" alone would be refused for having no fields, so --help has to win over that check
    // even when it comes last.
    ASSERT_EQ(help.Parse({"id=x", "--help"}), B_OK);
    EXPECT_TRUE(help.WantsHelp());
}

TEST(SendCommandLine, RefusesWhatDoesNotParse)
{
    // 3000000000 is above the int32 maximum of 2147483647, 0x is for integers only, and a point
    // takes exactly two numbers. The second x fails because the first made the field a float.
    const std::vector<std::string> kRefused[] = {
        {"load=abc"},
        {"load="},
        {"load=1,,2"},
        {"load=1.5x"},
        {"load=0x10"},
        {"load=\t1"},
        {"count:int32=1.5"},
        {"count:int32=3000000000"},
        {"on:bool=maybe"},
        {"window_position=1"},
        {"window_position=1,2,3"},
        {"path:point=1,2;"},
        {"v:complex=1"},
        {"=1"},
        {"noequals"},
        {"x=1", "x:int32=2"},
        {"--what", "toolong"},
        {"--timeout", "-5"},
        {"--timeout"},
        {"--signature", ""},
        {"--colour", "red"},
    };
    for (const auto& arguments : kRefused) {
        SendCommandLine commandLine;
        EXPECT_EQ(commandLine.Parse(arguments), B_BAD_VALUE) << arguments[0];
        EXPECT_FALSE(commandLine.Error().empty());
        EXPECT_EQ(commandLine.Error().find('\n'), std::string::npos);
    }
}

TEST(SendCommandLine, RefusesWhatZentrelWouldDropOrMisread)
{
    // These rows leave the signature at its default, which turns on the checks for Zentrel's own
    // messages. The values themselves parse: "load=1" is a good field, but without an id the
    // message is refused.
    const struct {
        std::vector<std::string> arguments;
        const char* reason;
    } kRefused[] = {
        {{"load=1"}, "no \"id\""},
        {{"id=a"}, "no fields"},
        {{"id:float=3", "load=1"}, "\"id\" is not a string"},
        {{"id=a", "pulse_rate:int32=100000"}, "\"pulse_rate\" is not a float"},
        {{"id=a", "window_position:float=3"}, "\"window_position\" is not a point"},
        {{"--what", "ping", "id=a", "load=1"}, "no such message code"},
        {{"--what", "12", "id=a"}, "no such message code"},
    };
    for (const auto& test : kRefused) {
        SendCommandLine commandLine;
        EXPECT_EQ(commandLine.Parse(test.arguments), B_BAD_VALUE) << test.reason;
        // Only a part of the message is compared, so the wording around the reason can change
        // without touching the table.
        EXPECT_NE(commandLine.Error().find(test.reason), std::string::npos) << commandLine.Error();
        EXPECT_EQ(commandLine.Error().find('\n'), std::string::npos);
    }
    // The counterparts of the refused rows: the same fields with their expected types, and two
    // known codes that need no fields.
    const std::vector<std::string> kAccepted[] = {
        {"id=a", "load=1"}, {"id=a", "pulse_rate=60000"}, {"id=a", "window_position=10,20"},
        {"--what", "m_al"}, {"--what", "_QRQ"},
    };
    for (const auto& arguments : kAccepted) {
        SendCommandLine commandLine;
        EXPECT_EQ(commandLine.Parse(arguments), B_OK) << commandLine.Error();
    }
}

TEST(SendCommandLine, VersionNeedsNoValue)
{
    SendCommandLine commandLine;
    ASSERT_EQ(commandLine.Parse({"--version"}), B_OK) << commandLine.Error();
    EXPECT_TRUE(commandLine.WantsVersion());
}

} // namespace
