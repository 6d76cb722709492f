// The command line of zentrel:
//   zentrel [--headless] [--screen WxH] | --help | --version
// --headless draws the windows in memory instead of on a display; --screen
// sets the size of that in-memory screen. Both are passed to the kit the way
// KIT_DISPLAY=headless and KIT_SCREEN=WxH pass them.
#ifndef ZENTREL_VIEWER_COMMAND_LINE_H
#define ZENTREL_VIEWER_COMMAND_LINE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

class ViewerCommandLine {
public:
    // B_OK, or B_BAD_VALUE with Error() saying what is wrong.
    status_t Parse(const std::vector<std::string>& arguments);

    bool WantsHelp() const { return fHelp; }
    bool WantsVersion() const { return fVersion; }
    bool Headless() const { return fHeadless; }
    // "WxH", or empty when not given.
    const std::string& Screen() const { return fScreen; }
    const std::string& Error() const { return fError; }

    // Sets the kit's display choice for this process.
    void Apply() const;

    static const char* Usage();

private:
    status_t Fail(const std::string& error);

    bool fHelp = false;
    bool fVersion = false;
    bool fHeadless = false;
    std::string fScreen;
    std::string fError;
};

#endif
