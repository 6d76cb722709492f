// ZentrelApp: the application. It receives every 'stat' message, keeps a
// registry of the statistics windows it has opened (one per client id, found
// by the window's title through an index), opens a window the first time an
// id is seen, and hands the message to the window. At most MaxWindows are
// open: a message for a new id beyond is dropped, counted and reported (the
// first, then at most once per 10 s); a closed window frees its place.
// Once told where (KeepSettings), it remembers what the user changed of its
// windows (SettingsKeeper), and a window that opens for a remembered id
// takes that back.
#ifndef ZENTREL_ZENTREL_APP_H
#define ZENTREL_ZENTREL_APP_H

#include "ArcableList.h"
#include "SettingsKeeper.h"
#include "WindowIndex.h"
#include "WindowWatcher.h"

#include <Application.h>

class BMessage;
class ZentrelWin;

extern const char* const kZentrelSignature;

class ZentrelApp : public BApplication, public WindowWatcher {
public:
    ZentrelApp();
    ~ZentrelApp() override;

    void MessageReceived(BMessage* message) override;
    void StatMessageReceived(BMessage* message);
    // Called by a window as it ends, on any thread: the window leaves the
    // registry before the application next looks a window up.
    void WindowEnded(ZentrelWin* window) override;
    // Called by a window on its own thread: see SettingsKeeper::Report.
    void SettingChanged(const BMessage& change) override;
    // Before Run(): keeps window settings in the file at `path` (see
    // SettingsKeeper::Start). Without it nothing is remembered.
    void KeepSettings(const std::string& path, bool forget);

    static constexpr int32 kDefaultMaxWindows = 256;
    // Set before the first message, by the command line.
    static int32 MaxWindows;

private:
    friend class ZentrelAppInspector; // tests read the registry

    ZentrelWin* LockedWindowFor(const char* id);
    void ForgetEndedWindows();
    void RestackAbove(const BMessage* message);
    void Forget(const std::string& id, const ZentrelWin* window);
    void RefuseNewWindow();

    // Every window the application has opened and that has not ended, in
    // order of creation; the list owns none of them.
    TypedList<ZentrelWin> windows;
    // The same windows by id, and those that have ended.
    WindowIndex index;
    // Messages for new windows refused since the last report, and when that was.
    int64 refused = 0;
    bigtime_t refused_reported = -1;
    // Writes for the last time as the application is deleted, when Run()
    // has ended every window.
    SettingsKeeper settings{this};
};

#endif
