/*
 * Builds a message with the window's title as its id, adds what changed and passes it to the
 * application object. Send finds the receiver by casting be_app, so without an application, or
 * with one that is not a WindowWatcher, the change is silently dropped.
 */
#include "SettingChange.h"

#include "MessageCodes.h"
#include "StatProtocol.h"
#include "WindowWatcher.h"

#include <Application.h>
#include <Message.h>
#include <Window.h>

namespace {

BMessage ChangeOf(BWindow* window)
{
    BMessage change(REMEMBER_SETTING);
    change.AddString(stat_protocol::kIdField, window->Title());
    return change;
}

void Send(const BMessage& change)
{
    if (auto* watcher = dynamic_cast<WindowWatcher*>(be_app))
        watcher->SettingChanged(change);
}

} // namespace

void SettingChange::Moved(BWindow* window, BPoint where)
{
    BMessage change = ChangeOf(window);
    change.AddPoint(kWhereField, where);
    Send(change);
}

void SettingChange::Scaled(BWindow* window, int32 scale)
{
    BMessage change = ChangeOf(window);
    change.AddInt32(kScaleField, scale);
    Send(change);
}

void SettingChange::ModeChosen(BWindow* window, const char* probe, uint32 mode)
{
    BMessage change = ChangeOf(window);
    change.AddString(kProbeField, probe);
    // The mode travels as a signed integer, so a reader has to cast it back.
    change.AddInt32(kModeField, int32(mode));
    Send(change);
}
