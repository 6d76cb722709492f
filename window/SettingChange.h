// SettingChange: a window's report that the user changed something it
// remembers (see SettingsKeeper): a REMEMBER_SETTING message with the
// window's id and one of: "where" (a point, the window's new left-top
// corner), "scale" (an int32, a GraphView::Scale) or "probe" (a string)
// with "mode" (an int32, the probe's mode code). Sent on the window's own
// thread, to whoever watches the windows; it never waits.
#ifndef ZENTREL_SETTING_CHANGE_H
#define ZENTREL_SETTING_CHANGE_H

#include <Point.h>
#include <SupportDefs.h>

class BWindow;

class SettingChange {
public:
    static void Moved(BWindow* window, BPoint where);
    static void Scaled(BWindow* window, int32 scale);
    static void ModeChosen(BWindow* window, const char* probe, uint32 mode);

    static constexpr char kWhereField[] = "where";
    static constexpr char kScaleField[] = "scale";
    static constexpr char kProbeField[] = "probe";
    static constexpr char kModeField[] = "mode";
};

#endif
