#include "ZentrelApp.h"

#include "MessageCodes.h"
#include "ZentrelWin.h"

#include <Message.h>
#include <Rect.h>

#include <cstdio>
#include <cstring>

const char* const kZentrelSignature = "application/x-vnd.tolvek-zentrel";

ZentrelApp::ZentrelApp() : BApplication(kZentrelSignature), windows(false) {}

ZentrelApp::~ZentrelApp() {}

void ZentrelApp::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case STAT_MSG:
        StatMessageReceived(message);
        break;
    case WINDOW_GONE:
        WindowGone(message);
        break;
    default:
        BApplication::MessageReceived(message);
    }
}

void ZentrelApp::StatMessageReceived(BMessage* message)
{
    const char* id = message->what == STAT_MSG ? message->FindString("id", 0) : nullptr;
    if (id == nullptr) {
        printf("received stat-msg without id\n");
        fflush(stdout);
        return;
    }
    ZentrelWin* window = LockedWindowFor(id);
    if (window == nullptr) {
        window = new ZentrelWin(BRect(100, 100, 400, 300), id);
        windows.AddItem(window);
        window->Lock();
    }
    if (window->IsHidden())
        window->Show();
    // The lock stays held into the window's own handling (it locks again),
    // so the window cannot end in between.
    window->MessageReceived(message);
    window->Unlock();
}

// The registered window titled `id`, locked. A window that has ended but
// whose notice has not arrived yet cannot be locked, and is passed over.
ZentrelWin* ZentrelApp::LockedWindowFor(const char* id)
{
    for (int32 i = 0; i < windows.CountItems(); i++) {
        ZentrelWin* window = windows.ItemAt(i);
        if (window == nullptr || !window->Lock())
            continue;
        if (strcmp(window->Title(), id) == 0)
            return window;
        window->Unlock();
    }
    return nullptr;
}

void ZentrelApp::WindowGone(BMessage* message)
{
    void* window = nullptr;
    if (message->FindPointer("window", &window) == B_OK)
        windows.RemoveItem(static_cast<ZentrelWin*>(window));
}
