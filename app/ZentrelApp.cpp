#include "ZentrelApp.h"

#include "ColumnLayout.h"
#include "MessageCodes.h"
#include "StatProtocol.h"
#include "ZentrelWin.h"

#include <Message.h>
#include <Rect.h>

#include <cstdio>

const char* const kZentrelSignature = stat_protocol::kViewerSignature;

int32 ZentrelApp::MaxWindows = ZentrelApp::kDefaultMaxWindows;

namespace {

const bigtime_t kRefusalReportPeriod = 10000000;

} // namespace

ZentrelApp::ZentrelApp() : BApplication(kZentrelSignature), windows(false) {}

ZentrelApp::~ZentrelApp() {}

void ZentrelApp::MessageReceived(BMessage* message)
{
    // A report whose prompt found the queue full is taken with the next message.
    if (settings.HasReports())
        settings.TakeReports();
    switch (message->what) {
    case STAT_MSG:
        StatMessageReceived(message);
        break;
    case WINDOW_GONE:
        ForgetEndedWindows();
        break;
    case RESTACK_ABOVE:
        RestackAbove(message);
        break;
    case SETTINGS_REPORTED:
        break; // taken above
    case SETTINGS_WRITE:
        settings.WriteDue();
        break;
    default:
        BApplication::MessageReceived(message);
    }
}

void ZentrelApp::StatMessageReceived(BMessage* message)
{
    // Its code was checked where it entered, in MessageReceived.
    const char* id = message->FindString(stat_protocol::kIdField, 0);
    if (id == nullptr) {
        printf("received stat-msg without id\n");
        fflush(stdout);
        return;
    }
    ZentrelWin* window = LockedWindowFor(id);
    if (window == nullptr && windows.CountItems() >= MaxWindows) {
        RefuseNewWindow();
        return;
    }
    if (window == nullptr) {
        window = new ZentrelWin(BRect(100, 100, 400, 300), id);
        windows.AddItem(window);
        index.Add(id, window);
        window->Lock();
        if (const RememberedWindow* remembered = settings.Opened(id))
            window->Restore(*remembered);
    }
    if (window->IsHidden())
        window->Show();
    // The lock stays held into the window's own handling (it locks again),
    // so the window cannot end in between.
    window->MessageReceived(message);
    window->Unlock();
}

void ZentrelApp::RefuseNewWindow()
{
    refused++;
    const bigtime_t now = system_time();
    if (refused_reported >= 0 && now - refused_reported < kRefusalReportPeriod)
        return;
    fprintf(stderr, "zentrel: %lld message%s for new windows refused: %d windows open\n",
            static_cast<long long>(refused), refused == 1 ? "" : "s", int(windows.CountItems()));
    refused = 0;
    refused_reported = now;
}

// The registered window titled `id`, locked; no other window is touched. A
// window that has ended but whose notice was not taken yet cannot be
// locked, and leaves the registry.
ZentrelWin* ZentrelApp::LockedWindowFor(const char* id)
{
    ForgetEndedWindows();
    ZentrelWin* window = index.Find(id);
    if (window == nullptr || window->Lock())
        return window;
    Forget(id, window);
    return nullptr;
}

// The windows placed after the one that was raised go back on top of it,
// oldest first. A window that has ended cannot be locked and is passed over.
void ZentrelApp::RestackAbove(const BMessage* message)
{
    const void* raised = nullptr;
    if (message->FindPointer("window", const_cast<void**>(&raised)) != B_OK)
        return;
    ForgetEndedWindows();
    for (const void* key : ZentrelWin::Column().Above(raised)) {
        auto* window = static_cast<ZentrelWin*>(const_cast<void*>(key));
        if (windows.HasItem(window) && window->Lock()) {
            window->Activate();
            window->Unlock();
        }
    }
}

void ZentrelApp::KeepSettings(const std::string& path, bool forget)
{
    settings.Start(path, forget);
}

void ZentrelApp::SettingChanged(const BMessage& change)
{
    settings.Report(change);
}

void ZentrelApp::WindowEnded(ZentrelWin* window)
{
    index.Ended(window->Title(), window);
    // Only a prompt to look: when the queue is full the next message for
    // any window takes the notice all the same.
    PostMessage(WINDOW_GONE);
}

void ZentrelApp::ForgetEndedWindows()
{
    for (const auto& [id, window] : index.TakeEnded())
        Forget(id, window);
}

void ZentrelApp::Forget(const std::string& id, const ZentrelWin* window)
{
    if (index.Forget(id, window))
        windows.RemoveItem(const_cast<ZentrelWin*>(window));
}
