#include "ViewerCommandLine.h"

#include <cstdlib>
#include <regex>

namespace {

// Screens from 1 x 1 to 16384 x 16384.
bool IsScreenSize(const std::string& text)
{
    static const std::regex kSize("([1-9][0-9]{0,4})x([1-9][0-9]{0,4})");
    std::smatch match;
    return std::regex_match(text, match, kSize) && std::stoi(match[1]) <= 16384 &&
           std::stoi(match[2]) <= 16384;
}

} // namespace

status_t ViewerCommandLine::Parse(const std::vector<std::string>& arguments)
{
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            fHelp = true;
        } else if (argument == "--version") {
            fVersion = true;
        } else if (argument == "--headless") {
            fHeadless = true;
        } else if (argument == "--screen") {
            if (i + 1 == arguments.size())
                return Fail("--screen needs a value");
            fScreen = arguments[++i];
            if (!IsScreenSize(fScreen))
                return Fail("--screen: '" + fScreen + "' is not a size WxH, as in 1280x1024");
        } else {
            return Fail(argument.starts_with("-") ? "unknown option " + argument
                                                  : "unexpected argument '" + argument + "'");
        }
    }
    return B_OK;
}

void ViewerCommandLine::Apply() const
{
    if (fHeadless)
        setenv("KIT_DISPLAY", "headless", 1);
    if (!fScreen.empty())
        setenv("KIT_SCREEN", fScreen.c_str(), 1);
}

status_t ViewerCommandLine::Fail(const std::string& error)
{
    fError = error;
    return B_BAD_VALUE;
}

const char* ViewerCommandLine::Usage()
{
    return "usage: zentrel [--headless] [--screen WxH]\n"
           "       zentrel --help | --version\n"
           "Shows the statistics that programs send it (see zentrel-send), one window\n"
           "per client, until it is quit.\n"
           "\n"
           "  --headless    draw the windows in memory, with no display (for servers\n"
           "                and tests)\n"
           "  --screen WxH  the size of that in-memory screen (default 1024x768)\n"
           "  --help        show this and exit\n"
           "  --version     show the version and exit\n";
}
