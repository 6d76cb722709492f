// The command line of zentrel:
//   zentrel [--headless] [--screen WxH] [--scale N] [--max-windows N] [--max-probes N]
//           [--forget]
//   zentrel --help | --version
// --headless draws the windows in memory instead of on a display; --screen
// sets the size of that in-memory screen; --scale draws everything N times
// as large (1, 1.5, 2 or 3). They are passed to the kit the way
// KIT_DISPLAY=headless, KIT_SCREEN=WxH and KIT_SCALE=N pass them.
// --max-windows and --max-probes cap what senders can make the viewer hold.
// --forget starts with no remembered window settings (SettingsKeeper).
#ifndef ZENTREL_VIEWER_COMMAND_LINE_H
#define ZENTREL_VIEWER_COMMAND_LINE_H

#include <SupportDefs.h>

#include <functional>
#include <string>
#include <vector>

class ViewerCommandLine {
public:
    ViewerCommandLine();

    // B_OK, or B_BAD_VALUE with Error() saying what is wrong.
    status_t Parse(const std::vector<std::string>& arguments);

    bool WantsHelp() const { return help; }
    bool WantsVersion() const { return version; }
    bool Headless() const { return headless; }
    // "WxH", or empty when not given.
    const std::string& Screen() const { return screen; }
    // "1", "1.5", "2" or "3" as given, or empty for the display's own.
    const std::string& Scale() const { return scale; }
    int32 MaxWindows() const { return max_windows; }
    int32 MaxProbes() const { return max_probes; }
    bool Forget() const { return forget; }
    const std::string& Error() const { return problem; }

    // Sets the kit's display choice for this process.
    void Apply() const;

    static const char* Usage();

    static constexpr long kMostWindows = 100000;
    static constexpr long kMostProbes = 1000000;

private:
    // The value after the option at arguments[*i], which *i then names; a
    // failure unless it is there and valid (`expected` says what it should be).
    status_t TakeValue(const std::vector<std::string>& arguments, size_t* i, std::string* value,
                       const std::function<bool(const std::string&)>& valid, const char* expected);
    status_t Fail(const std::string& error);

    bool help = false;
    bool version = false;
    bool headless = false;
    bool forget = false;
    std::string screen;
    std::string scale;
    int32 max_windows;
    int32 max_probes;
    std::string problem;
};

#endif
