/*
 * Turns the command line into checked settings and hands the display ones to the kit through
 * environment variables. Parse walks the arguments from left to right and stops at the first bad
 * one, whose description Fail keeps for Error(). Options with a value go through TakeValue, which
 * is given a check from the unnamed namespace. Apply is a separate step, which main takes before
 * it creates the application.
 */
#include "ViewerCommandLine.h"

#include "GraphView.h"
#include "ZentrelApp.h"

#include <cstdlib>
#include <regex>

namespace {

// Screens from 1 x 1 to 16384 x 16384.
bool IsScreenSize(const std::string& text)
{
    // At most five digits a side keeps stoi within int. 1280x1024 passes, 0x600 fails the pattern,
    // and 16385x1 matches it but fails the limit below.
    static const std::regex kSize("([1-9][0-9]{0,4})x([1-9][0-9]{0,4})");
    std::smatch match;
    return std::regex_match(text, match, kSize) && std::stoi(match[1]) <= 16384 &&
           std::stoi(match[2]) <= 16384;
}

// 1, 1.5, 2 or 3, written as a plain decimal ("2", "2.0").
bool IsScale(const std::string& text)
{
    // The whole text must match, which keeps out signs, spaces and exponents that stod would take.
    static const std::regex kDecimal("[0-9]{1,3}(\\.[0-9]{1,6})?");
    if (!std::regex_match(text, kDecimal))
        return false;
    const double value = std::stod(text);
    // Comparing doubles exactly works here because all four values have exact binary forms: "1.50"
    // passes and "1.25" does not.
    return value == 1 || value == 1.5 || value == 2 || value == 3;
}

// A whole number from 1 to `most`, digits only.
bool IsCount(const std::string& text, long most, int32* count)
{
    // Seven characters are enough for 1000000, the larger of the two limits, and keep stol from
    // overflowing. Leading zeros count towards the length: "0000005" gives 5, but with one more
    // zero it is refused.
    if (text.empty() || text.size() > 7 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::stol(text);
    // The count is stored only after this test, so a refused number leaves the caller's value as
    // it was.
    if (value < 1 || value > most)
        return false;
    *count = int32(value);
    return true;
}

} // namespace

// An option that is not given leaves its limit at the default set here.
ViewerCommandLine::ViewerCommandLine()
    : max_windows(ZentrelApp::kDefaultMaxWindows), max_probes(GraphView::kDefaultMaxProbes)
{
}

// A repeated option overwrites the earlier one. After a failure, what was parsed before it stays
// set, so the result must be checked before the settings are used.
status_t ViewerCommandLine::Parse(const std::vector<std::string>& arguments)
{
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on after this, so a bad argument later on the line still makes the
            // whole command line fail.
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--headless") {
            headless = true;
        } else if (argument == "--forget") {
            forget = true;
        } else if (argument == "--screen") {
            // TakeValue moves i on to the value, and the loop's own increment then steps past it.
            if (TakeValue(arguments, &i, &screen, IsScreenSize, "a size WxH, as in 1280x1024") !=
                B_OK)
                return B_BAD_VALUE;
        } else if (argument == "--scale") {
            if (TakeValue(arguments, &i, &scale, IsScale, "1, 1.5, 2 or 3") != B_OK)
                return B_BAD_VALUE;
        } else if (argument == "--max-windows" || argument == "--max-probes") {
            // The two limits differ only in their maximum and in where the result goes, so they
            // share one branch.
            const bool windows = argument == "--max-windows";
            const long most = windows ? kMostWindows : kMostProbes;
            int32* count = windows ? &max_windows : &max_probes;
            const std::string expected = "a whole number from 1 to " + std::to_string(most);
            std::string value;
            // The text in value is needed only for the check and the error message; the number
            // reaches its member through count, inside the lambda.
            if (TakeValue(
                    arguments, &i, &value,
                    [&](const std::string& text) { return IsCount(text, most, count); },
                    expected.c_str()) != B_OK)
                return B_BAD_VALUE;
        } else {
            // The leading dash decides the wording: "-5" is an unknown option, "5" an unexpected
            // argument.
            return Fail(argument.starts_with("-") ? "unknown option " + argument
                                                  : "unexpected argument '" + argument + "'");
        }
    }
    return B_OK;
}

void ViewerCommandLine::Apply() const
{
    // Options that were not given leave their variables alone, so values inherited from the
    // environment still count. The final 1 lets a given option replace an inherited value.
    if (headless)
        setenv("KIT_DISPLAY", "headless", 1);
    if (!screen.empty())
        setenv("KIT_SCREEN", screen.c_str(), 1);
    if (!scale.empty())
        setenv("KIT_SCALE", scale.c_str(), 1);
}

status_t ViewerCommandLine::TakeValue(const std::vector<std::string>& arguments, size_t* i,
                                      std::string* value,
                                      const std::function<bool(const std::string&)>& valid,
                                      const char* expected)
{
    // Taken before *i moves, so that both messages name the option and not its value.
    const std::string& option = arguments[*i];
    // Whatever follows is taken as the value, even another option: "--screen --headless" fails
    // because "--headless" is not a size.
    if (*i + 1 == arguments.size())
        return Fail(option + " needs a value");
    *value = arguments[++*i];
    if (!valid(*value))
        return Fail(option + ": '" + *value + "' is not " + expected);
    return B_OK;
}

status_t ViewerCommandLine::Fail(const std::string& error)
{
    // Returning the status from here lets callers record the problem and leave in one statement.
    problem = error;
    return B_BAD_VALUE;
}

const char* ViewerCommandLine::Usage()
{
    // The default limits are typed into this text, so a change to kDefaultMaxWindows or
    // kDefaultMaxProbes has to be made here as well.
    return "usage: zentrel [--headless] [--screen WxH] [--scale N] [--max-windows N]\n"
           "               [--max-probes N] [--forget]\n"
           "       zentrel --help | --version\n"
           "Shows the statistics that programs send it (see zentrel-send), one window\n"
           "per client, until it is quit.\n"
           "\n"
           "  --headless    draw the windows in memory, with no display (for servers\n"
           "                and tests)\n"
           "  --screen WxH  the size of that in-memory screen (default 1024x768)\n"
           "  --scale N     draw everything N times as large on the screen: 1, 1.5, 2\n"
           "                or 3 (default: what the display asks for, GDK_SCALE, else\n"
           "                Xft.dpi / 96; 1 for the in-memory screen)\n"
           "  --max-windows N  statistics windows open at most (default 256); messages\n"
           "                for new ids beyond are refused\n"
           "  --max-probes N   probes per window at most (default 512); a last row\n"
           "                counts the names refused beyond\n"
           "  --forget      start with no remembered window settings (the file is\n"
           "                not read); what changes from now on is remembered\n"
           "  --help        show this and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "Where a window was moved to, its Scale choice and its probes' modes are\n"
           "remembered per id, for the 1000 ids seen last, in\n"
           "$XDG_CONFIG_HOME/zentrel/windows.ini (~/.config/zentrel/windows.ini when\n"
           "$XDG_CONFIG_HOME is unset); a window that opens for such an id takes them\n"
           "back, but a \"window_position\" in its messages still wins.\n";
}
