// WindowWatcher: whoever keeps track of the statistics windows (the
// application's registry) and must hear at once when one ends, or when the
// user changed what it remembers of one. A window tells the application
// through this, whatever the application is.
#ifndef ZENTREL_WINDOW_WATCHER_H
#define ZENTREL_WINDOW_WATCHER_H

class BMessage;
class ZentrelWin;

class WindowWatcher {
public:
    virtual ~WindowWatcher() = default;
    // Called on any thread, as the window is destroyed; never blocks for long.
    virtual void WindowEnded(ZentrelWin* window) = 0;
    // Called on the window's thread: a REMEMBER_SETTING report
    // (SettingChange); never blocks for long.
    virtual void SettingChanged(const BMessage& change) = 0;
};

#endif
