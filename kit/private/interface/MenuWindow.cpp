/*
 * Builds a menu's pop-up window around one MenuView and turns what happens to it into messages for
 * the field. A choice sends kMsgMenuChosen and then goes through Quit, which sends kMsgMenuClosed,
 * so the choice is sent before the closing.
 */
#include "kit/private/interface/MenuWindow.h"

#include "kit/private/interface/WindowCodes.h"

#include <Message.h>

namespace kit {

namespace {

BRect MenuFrame(BPoint where, const std::vector<MenuEntry>& entries, float minimumWidth)
{
    BPoint size = MenuView::Size(entries, minimumWidth);
    return BRect(where.x, where.y, where.x + size.x, where.y + size.y);
}

} // namespace

MenuWindow::MenuWindow(BPoint where, float minimumWidth, const char* title,
                       std::vector<MenuEntry> entries, const BMessenger& field)
    : BWindow(MenuFrame(where, entries, minimumWidth), title, B_NO_BORDER_WINDOW_LOOK,
              kMenuWindowFeel, B_NOT_RESIZABLE | B_AVOID_FOCUS | B_NOT_MOVABLE),
      fField(field)
{
    // The base class has already measured `entries` for the frame, so they may be moved away here
    // but no earlier.
    AddChild(new MenuView(Bounds(), std::move(entries)));
}

void MenuWindow::DispatchMessage(BMessage* message, BHandler* target)
{
    if (message->what == kMsgOutsideClick) {
        Quit();
        return;
    }
    BWindow::DispatchMessage(message, target);
}

void MenuWindow::Choose(int32 index)
{
    BMessage chosen(kMsgMenuChosen);
    chosen.AddInt32("index", index);
    fField.SendMessage(&chosen);
    Quit();
}

void MenuWindow::Quit()
{
    // The flag holds the closing report to one, however often Quit is entered.
    if (!fReportedClose) {
        fReportedClose = true;
        BMessage closed(kMsgMenuClosed);
        closed.AddPointer("menu", this);
        fField.SendMessage(&closed, 0);
    }
    BWindow::Quit();
}

} // namespace kit
