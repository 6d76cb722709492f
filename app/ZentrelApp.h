// ZentrelApp: the application. It receives every 'stat' message, keeps a
// registry of the statistics windows it has opened (one per client id, found
// by the window's title), opens a window the first time an id is seen, and
// hands the message to the window.
#ifndef ZENTREL_ZENTREL_APP_H
#define ZENTREL_ZENTREL_APP_H

#include "ArcableList.h"

#include <Application.h>

class BMessage;
class ZentrelWin;

extern const char* const kZentrelSignature;

class ZentrelApp : public BApplication {
public:
    ZentrelApp();
    ~ZentrelApp() override;

    void MessageReceived(BMessage* message) override;
    void StatMessageReceived(BMessage* message);

private:
    friend class ZentrelAppInspector; // tests read the registry

    ZentrelWin* LockedWindowFor(const char* id);
    void WindowGone(BMessage* message);

    // Every window the application has opened and that has not ended, in
    // order of creation; the list owns none of them.
    TypedList<ZentrelWin> windows;
};

#endif
