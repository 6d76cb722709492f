/*
 * Shows a label and a button, and opens the menu in a separate window below the button. The two
 * sides talk by messages: the window is given a snapshot of the menu and a messenger to this
 * field, and a choice comes back as an index that is looked up in the real menu. fOpenMenu is the
 * only record of an open window; it is cleared when the field closes the window or when that
 * window reports itself closed. A hook on the menu keeps the button's text up to date.
 */
#include <MenuField.h>

#include <AppDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include "kit/private/interface/MenuAccess.h"
#include "kit/private/interface/MenuWindow.h"
#include "kit/private/interface/UiColors.h"
#include "kit/private/interface/WindowCodes.h"

#include <cmath>

namespace {

constexpr float kTextInset = 4;
constexpr float kArrowWidth = 7;
constexpr float kArrowMargin = 4;

} // namespace

// The divider is where the button starts: a label 40.3 pixels wide gives ceil(46.3) = 47, no label
// gives 0. SetLabel does not work it out again.
BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fLabel(label != nullptr ? label : ""), fMenu(menu),
      fShownItem(std::make_unique<BMenuItem>("", nullptr)),
      fDivider(fLabel.empty() ? 0 : std::ceil(StringWidth(fLabel.c_str()) + 6))
{
    // The field shows its parent's background around its button.
    SetViewColor(B_TRANSPARENT_COLOR);
    if (fMenu != nullptr)
        kit::MenuAccess::SetChangeHook(*fMenu, [this] { _MenuChanged(); });
    _MenuChanged();
}

BMenuField::~BMenuField()
{
    // The hook captures this field, so it is removed before the field's members go.
    _CloseMenu();
    if (fMenu != nullptr)
        kit::MenuAccess::SetChangeHook(*fMenu, nullptr);
}

BMenu* BMenuField::Menu() const
{
    return fMenu.get();
}

BMenuItem* BMenuField::MenuItem() const
{
    return fShownItem.get();
}

const char* BMenuField::Label() const
{
    return fLabel.c_str();
}

void BMenuField::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    Invalidate();
}

void BMenuField::SetDivider(float divider)
{
    fDivider = divider;
    Invalidate();
}

float BMenuField::Divider() const
{
    return fDivider;
}

bool BMenuField::IsMenuOpen() const
{
    return fOpenMenu.IsValid();
}

BRect BMenuField::_ButtonFrame() const
{
    BRect bounds = Bounds();
    return BRect(fDivider, bounds.top, bounds.right, bounds.bottom);
}

void BMenuField::_MenuChanged()
{
    // A menu that makes its items on demand is not made for the label: the
    // field shows what its owner gave MenuItem() until the items exist.
    if (fMenu != nullptr && !kit::MenuAccess::ItemsMade(*fMenu))
        return;
    const char* shown = "";
    if (fMenu != nullptr) {
        BMenuItem* marked = fMenu->FindMarked();
        // The marked item's label is used only in label-from-marked mode; with no mark, or in the
        // other mode, the menu's name is shown.
        shown = fMenu->IsLabelFromMarked() && marked != nullptr ? marked->Label() : fMenu->Name();
    }
    fShownItem->SetLabel(shown);
    Invalidate();
}

void BMenuField::Draw(BRect)
{
    font_height height;
    GetFontHeight(&height);
    BRect button = _ButtonFrame();
    // Centres the text between ascent and descent: a button from 0 to 20 with ascent 11 and
    // descent 3 gives baseline 14, so the text spans 3 to 17.
    float baseline = std::floor((button.top + button.bottom + height.ascent - height.descent) / 2);
    SetHighColor(kit::ui::kBlack);
    if (!fLabel.empty())
        DrawString(fLabel.c_str(), BPoint(0, baseline));

    SetHighColor(kit::ui::kButtonFace);
    FillRect(button);
    SetHighColor(kit::ui::kWhite);
    StrokeLine(BPoint(button.left + 1, button.bottom - 1), BPoint(button.left + 1, button.top + 1));
    StrokeLine(BPoint(button.left + 1, button.top + 1), BPoint(button.right - 1, button.top + 1));
    SetHighColor(kit::ui::kShadow);
    StrokeRect(button);

    // With the button's right edge at 100 the arrow runs from x = 89 to 95, its tip at 92, three
    // pixels below its flat top. It keeps the frame's shadow colour.
    float arrowLeft = button.right - kArrowMargin - kArrowWidth;
    float middle = std::floor((button.top + button.bottom) / 2);
    const BPoint arrow[3] = {BPoint(arrowLeft, middle - 2),
                             BPoint(arrowLeft + kArrowWidth - 1, middle - 2),
                             BPoint(arrowLeft + (kArrowWidth - 1) / 2, middle + 1)};
    FillPolygon(arrow, 3);

    SetHighColor(kit::ui::kBlack);
    DrawString(fShownItem->Label(), BPoint(button.left + kTextInset, baseline));
}

void BMenuField::MouseDown(BPoint where)
{
    // While the menu is open a click anywhere in the field, the label included, only closes it.
    if (IsMenuOpen()) {
        _CloseMenu();
        return;
    }
    if (_ButtonFrame().Contains(where))
        _OpenMenu();
}

void BMenuField::_OpenMenu()
{
    // CountItems also makes the items of an on-demand menu, so they exist before the snapshot is
    // taken.
    if (fMenu == nullptr || Window() == nullptr || fMenu->CountItems() == 0)
        return;
    BRect button = ConvertToScreen(_ButtonFrame());
    // A rectangle's bottom is its last pixel row, so bottom + 1 puts the window directly under the
    // button.
    auto* menu =
        new kit::MenuWindow(BPoint(button.left, button.bottom + 1), button.Width(), fMenu->Name(),
                            kit::MenuView::Snapshot(fMenu.get()), BMessenger(this));
    fOpenMenu = BMessenger(menu);
    menu->Show();
}

void BMenuField::_CloseMenu()
{
    if (!fOpenMenu.IsValid())
        return;
    BMessage quit(B_QUIT_REQUESTED);
    fOpenMenu.SendMessage(&quit, 0);
    // Cleared without waiting for the window to quit, so the field counts as closed at once and
    // the next click can open a new menu.
    fOpenMenu = BMessenger();
}

void BMenuField::_Choose(int32 index)
{
    // The index is checked against the menu as it is now, which may have changed since the window
    // opened; one out of range gives null and is ignored.
    BMenuItem* item = fMenu != nullptr ? fMenu->ItemAt(index) : nullptr;
    if (item == nullptr || item->IsSeparator() || !item->IsEnabled())
        return;
    // Marked before Invoke, so the radio mark is already in place when the item's message is sent.
    if (fMenu->IsRadioMode())
        item->SetMarked(true);
    item->Invoke();
}

void BMenuField::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kit::kMsgMenuChosen: {
        int32 index = -1;
        if (message->FindInt32("index", &index) == B_OK)
            _Choose(index);
        break;
    }
    case kit::kMsgMenuClosed: {
        // Only the menu that is open now counts; an older one may report late.
        void* menu = nullptr;
        BLooper* open = nullptr;
        fOpenMenu.Target(&open);
        if (message->FindPointer("menu", &menu) == B_OK && menu == open)
            fOpenMenu = BMessenger();
        break;
    }
    default:
        BView::MessageReceived(message);
        break;
    }
}

void BMenuField::DetachedFromWindow()
{
    // The pop-up is a window of its own and would otherwise stay open after the field has left its
    // window.
    _CloseMenu();
}
