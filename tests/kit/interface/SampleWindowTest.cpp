// A sample window with a box, labels and a menu field, rendered to PNG files
// under the build folder (artefacts/) for people to look at.
#include "InterfaceTestSupport.h"

#include <Box.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <StringView.h>

#include "kit/private/image/PngWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using test::Headless;

namespace {

// Pixels read back as 0xAARRGGBB, and 216 is 0xd8, so this is the opaque form of the 216, 216, 216
// that the box and the rows use as their view colour.
constexpr uint32 kPanelGrey = 0xffd8d8d8;

// The fill comes from the view colour, so Draw only has to add the outline.
class Swatch : public BView {
public:
    Swatch(BRect frame, rgb_color colour) : BView(frame, "swatch", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        SetViewColor(colour);
    }
    void Draw(BRect) override { StrokeRect(Bounds()); }
};

// Builds one strip, 21 pixels high, with a swatch, three labels and a menu field at fixed offsets
// that the test's pixel and click positions rely on. The row comes back without a parent, so the
// caller must add it to one. `mode` has to be one of the four menu labels, because the item found
// for it is marked without a check.
BView* Row(float top, const char* name, const char* value, const char* range, rgb_color colour,
           const char* mode)
{
    auto* row = new BView(BRect(0, top, 291, top + 20), name, B_FOLLOW_NONE, B_WILL_DRAW);
    row->SetViewColor(216, 216, 216);
    row->AddChild(new Swatch(BRect(6, 6, 14, 14), colour));
    row->AddChild(new BStringView(BRect(20, 3, 100, 17), "StringView", name));
    row->AddChild(new BStringView(BRect(103, 3, 148, 17), "ValueView", value));
    row->AddChild(new BStringView(BRect(151, 3, 216, 17), "RangeView", range));
    // The test later looks for the open menu as a window called "mode", the name given here.
    auto* menu = new BPopUpMenu("mode");
    for (const char* label : {"off", "scroll", "all", "average"})
        menu->AddItem(new BMenuItem(label, new BMessage('mode')));
    // Index 1 puts the separator straight after "off": off, separator, scroll, all, average.
    menu->AddItem(new BSeparatorItem(), 1);
    menu->FindItem(mode)->SetMarked(true);
    auto* field = new BMenuField(BRect(219, 0, 284, 18), "Mode", "", menu);
    // The label is empty, so no width is kept for it and the menu part starts at the field's left
    // edge, where the test clicks.
    field->SetDivider(0);
    row->AddChild(field);
    return row;
}

// Takes the whole screen and not one window, so an open menu, which has a window of its own, is in
// the picture too.
bool SaveScreen(const std::string& name)
{
    // An existing folder is no error, so a second save in the same run works; a real failure
    // throws instead of returning false.
    std::filesystem::create_directories(ARTEFACT_DIR);
    kit::Picture screen = Headless().Screen();
    return kit::PngWriter::Write(std::string(ARTEFACT_DIR) + "/" + name, screen.pixels.data(),
                                 screen.width, screen.height, screen.width);
}

} // namespace

TEST(SampleWindow, RendersATidyWindowWithLegibleText)
{
    // Both edges of a BRect are included: 400 to 700 gives 301 pixels and 80 to 280 gives 201, the
    // picture size asserted below.
    auto* window = new BWindow(BRect(400, 80, 700, 280), "sample", B_MODAL_WINDOW_LOOK,
                               B_FLOATING_ALL_WINDOW_FEEL, B_NOT_RESIZABLE | B_AVOID_FOCUS);
    auto* box = new BBox(BRect(0, 0, 301, 201), "theBox", B_FOLLOW_ALL_SIDES,
                         B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
    EXPECT_EQ(box->ViewColor(), (rgb_color{216, 216, 216, 255}));
    auto* content = new BView(BRect(3, 3, 298, 198), "theView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    content->SetViewColor(box->ViewColor());
    // No view colour is set, so this view stays white, the default.
    auto* trace = new BView(BRect(1, 1, 293, 94.5f), "trace", B_FOLLOW_NONE, B_WILL_DRAW);
    content->AddChild(trace);
    auto* rows = new BView(BRect(2, 100.5f, 293, 198), "graph_view", B_FOLLOW_NONE, B_WILL_DRAW);
    rows->SetViewColor(box->ViewColor());
    rows->AddChild(Row(0, "load", "0.75", "0.1|0.98", {2, 130, 128, 127}, "scroll"));
    rows->AddChild(Row(23, "temperature", "41.5", "38|44.25", {254, 35, 37, 127}, "average"));
    rows->AddChild(Row(46, "queue", "1e+06", "0|1e+06", {254, 124, 126, 127}, "all"));
    content->AddChild(rows);
    box->AddChild(content);
    window->AddChild(box);
    kit::NativeWindowId id = test::ShowAndWait(window);
    ASSERT_NE(id, 0);

    // Draw a trace into the white area, as the viewer's pulse does.
    ASSERT_TRUE(window->Lock());
    trace->SetHighColor(0, 0, 0);
    trace->StrokeRect(trace->Bounds());
    trace->SetHighColor(2, 130, 128);
    // The trace's bounds run from 0 to 292, so the last segment, from 291 to 292, ends on the
    // outline. The curve swings between 16 and 76, inside the height of 93.5.
    for (int32 x = 1; x < 292; x++) {
        float y = 46 + 30 * std::sin(x / 20.0f);
        trace->StrokeLine(BPoint(float(x), y),
                          BPoint(float(x + 1), 46 + 30 * std::sin((x + 1) / 20.0f)));
    }
    // Read before the lock is released, so that a present made after the unlock counts as a new
    // one.
    uint64 presents = Headless().PresentCount(id);
    window->Unlock();
    window->PostMessage(uint32('sync'));
    ASSERT_TRUE(Headless().WaitForPresent(id, presents, test::kTimeout));
    ASSERT_TRUE(SaveScreen("sample-window.png"));

    kit::Picture picture = Headless().WindowPixels(id);
    ASSERT_EQ(picture.width, 301);
    ASSERT_EQ(picture.height, 201);
    // The content view starts at x = 3, so column 2 still shows the box's own colour.
    EXPECT_EQ(picture.At(2, 150), kPanelGrey);
    EXPECT_EQ(picture.At(0, 0), 0xffffffffu) << "the bevel's light edge";
    // Each name label has dark text pixels.
    for (int32 row = 0; row < 3; row++) {
        int32 dark = 0;
        // Content at 3, rows at 100.5, which lands on pixel 101, then 23 for each row and 3 for
        // the label: 107, 130 and 153.
        int32 top = 3 + 101 + 23 * row + 3;
        for (int32 y = top; y < top + 15; y++) {
            // Columns 25 to 104 hold the name label alone: the swatch ends at 19 and the value
            // label starts at 108. The low byte is blue, 216 in the background, so only text falls
            // below 80.
            for (int32 x = 3 + 2 + 20; x < 3 + 2 + 100; x++)
                dark += (picture.At(x, y) & 0xff) < 80 ? 1 : 0;
        }
        EXPECT_GT(dark, 15) << row;
    }

    // And with the first row's menu open.
    ASSERT_TRUE(Headless().Click(400 + 3 + 2 + 219 + 20, 80 + 3 + 101 + 9));
    // The menu opens on another thread's time; waiting for a first present keeps the saved picture
    // from missing its contents.
    ASSERT_TRUE(test::WaitUntil([] {
        std::optional<kit::WindowInfo> menu = Headless().FindWindow("mode");
        return menu && menu->visible && Headless().PresentCount(menu->id) > 0;
    }));
    ASSERT_TRUE(SaveScreen("sample-window-menu.png"));
    // This point is outside both the window and its menu, so the click dismisses the menu.
    ASSERT_TRUE(Headless().Click(5, 5));
    EXPECT_TRUE(test::WaitUntil([] { return !Headless().FindWindow("mode"); }));
    test::QuitWindow(window);
}
