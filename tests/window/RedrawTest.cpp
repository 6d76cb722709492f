// The redraw cycle and the mode menu of a shown window on the headless
// screen, read back from the pixels the window presented, at scale 1 and 2.
#include "GraphView.h"
#include "MessageCodes.h"
#include "PrivateState.h"
#include "ScopedScale.h"
#include "WaitFor.h"
#include "ZentrelWin.h"

#include "kit/backend/headless/HeadlessDisplay.h"
#include "kit/private/interface/Palette.h"

#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <StringView.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

const bigtime_t kPatience = 20000000; // generous, for a loaded machine
const bigtime_t kFastestPulse = 50000;

// The statistics view's trace area starts at (4, 4) in the window: the view
// at (3, 3), the bitmap copied at (1, 1) within it.
const int32 kTraceLeft = 4;
const int32 kTraceTop = 4;

// The first visible pop-up menu, once one shows.
std::optional<kit::WindowInfo> ShownMenu(const kit::HeadlessDisplay* display)
{
    std::optional<kit::WindowInfo> menu;
    WaitFor([&] {
        for (const kit::WindowInfo& info : display->Windows())
            if (info.style.popupMenu && info.visible)
                menu = info;
        return menu.has_value();
    });
    return menu;
}

class Redraw : public testing::Test {
protected:
    void SetUp() override
    {
        ZentrelWin::WinPos = BPoint(0, 0);
        Probe::creation_number = 0;
        display = kit::HeadlessDisplay::Active();
        ASSERT_NE(display, nullptr) << "the tests run on the headless display";
        window = new ZentrelWin(BRect(100, 100, 400, 300), title);
        window->Lock();
        window->SetPulseRate(kFastestPulse); // the tests wait for pulses
        window->Show();
        window->Unlock();
        auto info = display->FindWindow(title);
        ASSERT_TRUE(info.has_value());
        id = info->id;
    }
    void TearDown() override
    {
        window->Lock();
        window->Quit();
    }

    void Send(std::initializer_list<std::pair<const char*, std::vector<float>>> fields)
    {
        BMessage message(STAT_MSG);
        message.AddString("id", title);
        for (const auto& [name, values] : fields)
            for (float value : values)
                message.AddFloat(name, value);
        window->MessageReceived(&message);
    }

    // The window's pixels once a whole pulse has run since the caller's
    // change: a pulse starts only after the one before presented its frame.
    kit::Picture AfterPulses() { return AfterPulses(display, id); }
    static kit::Picture AfterPulses(kit::HeadlessDisplay* display, kit::NativeWindowId window)
    {
        const uint64 pulses = display->PulseCount(window);
        EXPECT_TRUE(display->WaitForPulse(window, pulses + 1, kPatience));
        return display->WindowPixels(window);
    }

    // The trace area, frame included, as one list of pixels; from `top` on
    // (below the caption, whose text is the window's own).
    static std::vector<uint32> TraceArea(const kit::Picture& picture, int32 top = 0)
    {
        std::vector<uint32> area;
        for (int32 y = top; y <= 94; y++)
            for (int32 x = 0; x <= 292; x++)
                area.push_back(Trace(picture, x, y));
        return area;
    }
    static uint32 Trace(const kit::Picture& picture, int32 x, int32 y)
    {
        return picture.At(kTraceLeft + x, kTraceTop + y) & 0xffffff;
    }
    int32 TracePixelsOf(const kit::Picture& picture, uint32 rgb) const
    {
        int32 n = 0;
        for (int32 y = 1; y < 94; y++)
            for (int32 x = 1; x < 292; x++)
                n += Trace(picture, x, y) == rgb;
        return n;
    }
    static uint32 OnScreen(rgb_color color)
    {
        const kit::Palette& palette = kit::Palette::Kit();
        return palette.Word(palette.IndexFor(color)) & 0xffffff;
    }

    const char* title = "redraw";
    kit::HeadlessDisplay* display = nullptr;
    ZentrelWin* window = nullptr;
    kit::NativeWindowId id = 0;
};

const uint32 kBlack = 0x000000;
const uint32 kWhite = 0xffffff;
const rgb_color kFirstColour = {2, 130, 128, 127};

TEST_F(Redraw, EmptyProbeSetStillShowsTheFramedTraceArea)
{
    const kit::Picture picture = AfterPulses();
    for (auto [x, y] : {std::pair{0, 0}, {292, 0}, {0, 94}, {292, 94}, {146, 0}, {0, 47}})
        EXPECT_EQ(Trace(picture, x, y), kBlack) << x << "," << y;
    EXPECT_EQ(Trace(picture, 146, 47), kWhite);
    window->Lock();
    auto* stat = dynamic_cast<StatView*>(window->FindView("theView"));
    EXPECT_FALSE(StatViewInspector(*stat).Bitmap()->IsLocked()); // free between cycles
    const BRect band = StatViewInspector(*stat).TheCaption().Band();
    window->Unlock();
    // White but for the caption's band and its text.
    const int32 banded = int32(band.Width() + 1) * int32(band.Height() + 1);
    EXPECT_EQ(TracePixelsOf(picture, kWhite), 291 * 93 - banded);
}

// The id stands on a light band at the top left, inside the frame; a long
// id is cut to half the trace area and ends with "…".
TEST_F(Redraw, TheCaptionShowsTheIdAtTheTopLeft)
{
    const uint32 bandColour = (uint32(Caption::kBandColor.red) << 16) |
                              (uint32(Caption::kBandColor.green) << 8) | Caption::kBandColor.blue;
    const kit::Picture picture = AfterPulses();
    EXPECT_EQ(Trace(picture, 1, 1), bandColour);
    EXPECT_EQ(Trace(picture, 0, 1), kBlack); // the frame stays
    window->Lock();
    const Caption& caption =
        StatViewInspector(*dynamic_cast<StatView*>(window->FindView("theView"))).TheCaption();
    EXPECT_EQ(caption.Shown(), title);
    const BRect band = caption.Band();
    window->Unlock();
    int32 dark = 0;
    for (int32 y = int32(band.top); y <= int32(band.bottom); y++) {
        for (int32 x = int32(band.left); x <= int32(band.right); x++) {
            const uint32 pixel = picture.At(3 + x, 3 + y) & 0xffffff;
            dark += (pixel & 0xff) < 0x80 && ((pixel >> 8) & 0xff) < 0x80;
        }
    }
    EXPECT_GT(dark, 10) << "no text on the band";
    EXPECT_EQ(Trace(picture, int32(band.right), 47), kWhite); // as wide as the text
    EXPECT_LT(band.Width(), 60);

    const std::string longId(80, 'w');
    auto* wide = new ZentrelWin(BRect(100, 400, 400, 600), longId.c_str());
    wide->Lock();
    wide->Show();
    wide->Unlock();
    const kit::NativeWindowId wideId = display->FindWindow(longId)->id;
    AfterPulses(display, wideId);
    wide->Lock();
    const Caption& cut =
        StatViewInspector(*dynamic_cast<StatView*>(wide->FindView("theView"))).TheCaption();
    EXPECT_EQ(cut.Shown().substr(cut.Shown().size() - 3), "\xe2\x80\xa6");
    EXPECT_EQ(cut.Shown().substr(0, 3), "www");
    EXPECT_LE(cut.Band().right, 1 + 292 / 2);
    EXPECT_GE(cut.Band().right, 292 / 2 - 12);
    wide->Quit();
}

// The pointer resting on a row draws that row's trace on top and 2 px wide
// and dims the others, until it leaves the rows.
TEST_F(Redraw, TheRowUnderThePointerStandsOut)
{
    window->Lock();
    Send({{"a", {0, 10}}, {"b", {10, 0}}});
    auto* graph = dynamic_cast<GraphView*>(window->FindView("graph_view"));
    const rgb_color a = graph->ProbeAt(0)->Color();
    const rgb_color b = graph->ProbeAt(1)->Color();
    window->Unlock();
    const rgb_color dimmedA = {uint8((a.red + 255) / 2), uint8((a.green + 255) / 2),
                               uint8((a.blue + 255) / 2), 255};
    ASSERT_GT(TracePixelsOf(AfterPulses(), OnScreen(a)), 0);

    // The second row: the probe set at (5, 103.5) in the window, rows 23 apart.
    // The window redraws at its next pulse, whenever that is: its pixels are
    // watched until they show the change.
    const kit::PixelRect frame = display->FindWindow(title)->frame;
    display->MoveMouse(frame.left + 60, frame.top + 104 + 23 + 10);
    kit::Picture picture;
    EXPECT_TRUE(WaitFor([&] {
        picture = display->WindowPixels(id);
        return TracePixelsOf(picture, OnScreen(a)) == 0 &&
               TracePixelsOf(picture, OnScreen(dimmedA)) > 0;
    }));
    const int32 bold = TracePixelsOf(picture, OnScreen(b));

    display->MoveMouse(5, 5); // off the window
    EXPECT_TRUE(WaitFor([&] {
        picture = display->WindowPixels(id);
        return TracePixelsOf(picture, OnScreen(a)) > 0 &&
               TracePixelsOf(picture, OnScreen(dimmedA)) == 0;
    }));
    // 2 px wide: nearly twice the pixels.
    EXPECT_GT(bold, TracePixelsOf(picture, OnScreen(b)) * 3 / 2);
}

// A 0..100 series and a 0..1 one draw as the same line each on its own
// scale; on the window's scale the small one lies along the bottom, and the
// scale's ends stand at the trace area's left edge.
TEST_F(Redraw, SharedScalesMakeTracesComparable)
{
    window->Lock();
    Send({{"big", {50, 75, 100}}, {"small", {0.5f, 0.75f, 1}}});
    auto* graph = dynamic_cast<GraphView*>(window->FindView("graph_view"));
    const uint32 big = OnScreen(graph->ProbeAt(0)->Color());
    const uint32 small = OnScreen(graph->ProbeAt(1)->Color());
    window->Unlock();
    // The newest sample's row in the trace area's column 291, and whether
    // the left edge shows text below the caption and at the bottom.
    auto newestRow = [&](const kit::Picture& picture, uint32 colour) {
        for (int32 y = 1; y < 94; y++)
            if (Trace(picture, 291, y) == colour)
                return y;
        return -1;
    };
    auto edgeText = [&](const kit::Picture& picture, int32 top, int32 bottom) {
        int32 dark = 0;
        for (int32 y = top; y <= bottom; y++)
            for (int32 x = 1; x < 40; x++)
                dark += (Trace(picture, x, y) & 0xff) < 0x80 && Trace(picture, x, y) != small &&
                        Trace(picture, x, y) != big;
        return dark;
    };
    const struct {
        GraphView::Scale scale;
        int32 bigRow, smallRow; // of the newest samples; -1: hidden under the other
        bool labels;
    } cases[] = {
        {GraphView::Scale::Own, -1, 1, false},     // the same line: one hides the other
        {GraphView::Scale::Window, 1, 92, true},   // 0.5..100: 1 is at the bottom
        {GraphView::Scale::FromZero, 1, 91, true}, // 0..100
        {GraphView::Scale::Own, -1, 1, false},
    };
    for (const auto& c : cases) {
        window->Lock();
        graph->SetScale(c.scale);
        window->Unlock();
        kit::Picture picture;
        EXPECT_TRUE(WaitFor([&] {
            picture = display->WindowPixels(id);
            return newestRow(picture, small) == c.smallRow;
        })) << int(c.scale)
            << ": " << newestRow(picture, small);
        EXPECT_EQ(newestRow(picture, big), c.bigRow) << int(c.scale);
        EXPECT_EQ(edgeText(picture, 20, 40) > 0, c.labels) << int(c.scale);
        EXPECT_EQ(edgeText(picture, 80, 92) > 0, c.labels) << int(c.scale);
    }
}

TEST_F(Redraw, ScrollTraceEndsAtTheNewestSampleInTheProbeColour)
{
    std::vector<float> rising;
    for (int i = 0; i < 50; i++)
        rising.push_back(float(i));
    window->Lock();
    Send({{"load", rising}});
    window->Unlock();
    const kit::Picture picture = AfterPulses();
    EXPECT_EQ(Trace(picture, 291, 1), OnScreen(kFirstColour)); // newest: the top
    EXPECT_EQ(Trace(picture, 1, 92), OnScreen(kFirstColour));  // oldest: the bottom
    EXPECT_EQ(Trace(picture, 0, 0), kBlack);                   // the frame lies over it all
}

TEST_F(Redraw, ATraceIsErasedWhenItMoves)
{
    window->Lock();
    Send({{"load", {0, 10}}});
    window->Unlock();
    AfterPulses();
    window->Lock();
    Send({{"load", {5}}}); // the newest sample now reads 0.5: the trace moves
    window->Unlock();
    const kit::Picture picture = AfterPulses();
    EXPECT_NE(Trace(picture, 291, 1), OnScreen(kFirstColour));
    EXPECT_EQ(Trace(picture, 291, 1), kWhite);
    EXPECT_EQ(Trace(picture, 291, 47), OnScreen(kFirstColour));
}

// Choosing "off" in a probe's mode menu, by clicks on the screen, stops its
// trace at the next pulse; the menu then marks "off" alone.
TEST_F(Redraw, ModeMenuChoiceReachesTheProbe)
{
    window->Lock();
    Send({{"load", {0, 5, 10}}});
    auto* probe = dynamic_cast<Probe*>(window->FindView("graph_view")->ChildAt(0));
    window->Unlock();
    ASSERT_NE(probe, nullptr);
    ASSERT_GT(TracePixelsOf(AfterPulses(), OnScreen(kFirstColour)), 0);

    // The first row's mode field: (219, 0, 284, 18) in the row, the row at the
    // top of the probe set at (2, 100.5) in the statistics view at (3, 3).
    const kit::PixelRect frame = display->FindWindow(title)->frame;
    ASSERT_TRUE(display->Click(frame.left + 250, frame.top + 112));
    const std::optional<kit::WindowInfo> menu = ShownMenu(display);
    ASSERT_TRUE(menu.has_value()) << "the mode menu did not open";
    ASSERT_TRUE(display->Click(menu->frame.left + menu->frame.width / 2, menu->frame.top + 10));

    ASSERT_TRUE(WaitFor([&] {
        window->Lock();
        const bool off = ProbeInspector(*probe).Mode() == MODE_OFF;
        window->Unlock();
        return off;
    }));
    EXPECT_EQ(TracePixelsOf(AfterPulses(), OnScreen(kFirstColour)), 0);

    window->Lock();
    auto* field = dynamic_cast<BMenuField*>(probe->FindView("Mode"));
    BMenu* modes = field->Menu();
    int32 marked = 0;
    for (int32 i = 0; i < modes->CountItems(); i++)
        marked += modes->ItemAt(i)->IsMarked();
    EXPECT_EQ(marked, 1);
    EXPECT_STREQ(modes->FindMarked()->Label(), "off");
    window->Unlock();
}

// Of the pulses after a sample only the first presents (a pulse with nothing
// new presents nothing), and what it shows is what a window that draws the
// same series for the first time shows.
TEST_F(Redraw, OnlyThePulseAfterAChangePresentsAndItShowsTheWholeCycle)
{
    window->Lock();
    Send({{"load", {0, 10, 2}}});
    window->Unlock();
    AfterPulses();
    const uint64 presents = display->PresentCount(id);

    window->Lock();
    Send({{"load", {7}}}); // inside the range: the labels stay
    window->Unlock();
    const kit::Picture changed = AfterPulses(); // two pulses at least
    EXPECT_EQ(display->PresentCount(id), presents + 1);

    Probe::creation_number = 0; // the same colour as the first window's probe
    auto* fresh = new ZentrelWin(BRect(100, 100, 400, 300), "fresh");
    fresh->Lock();
    BMessage message(STAT_MSG);
    message.AddString("id", "fresh");
    for (float value : {0.0f, 10.0f, 2.0f, 7.0f})
        message.AddFloat("load", value);
    fresh->MessageReceived(&message);
    fresh->Show();
    fresh->Unlock();
    const kit::NativeWindowId freshId = display->FindWindow("fresh")->id;
    const kit::Picture reference = AfterPulses(display, freshId);
    fresh->Lock();
    fresh->Quit();
    EXPECT_EQ(TraceArea(changed, Caption::kStripHeight),
              TraceArea(reference, Caption::kStripHeight));
}

TEST_F(Redraw, TheValueLabelFollowsASampleInsideTheRange)
{
    Send({{"v", {5, 3}}});
    AfterPulses();
    Send({{"v", {4}}}); // the range stays 3|5
    AfterPulses();
    window->Lock();
    auto* value = dynamic_cast<BStringView*>(window->FindView("ValueView"));
    auto* range = dynamic_cast<BStringView*>(window->FindView("RangeView"));
    const std::string shown = value != nullptr ? value->Text() : "";
    const std::string widest = range != nullptr ? range->Text() : "";
    window->Unlock();
    EXPECT_EQ(shown, "4");
    EXPECT_EQ(widest, "3|5");
}

} // namespace

namespace {

// What a window with one row shows at a scale, and what a click on the
// row's mode field and then on the menu's first entry did.
struct ScaledShot {
    kit::Picture picture;
    BRect band; // the caption's, in the statistics view
    int32 menuWidth = 0;
    bool modeOff = false;
};

ScaledShot ShowAtScale(const char* scale)
{
    test::ScopedScale scoped(scale);
    kit::HeadlessDisplay* display = kit::HeadlessDisplay::Active();
    const auto n = int32(display->Scale().Factor()); // 1 or 2
    ZentrelWin::WinPos = BPoint(0, 0);
    Probe::creation_number = 0;
    auto* window = new ZentrelWin(BRect(100, 100, 400, 300), "scaled");
    window->Lock();
    window->SetPulseRate(kFastestPulse);
    window->Show();
    BMessage message(STAT_MSG);
    message.AddString("id", "scaled");
    for (float value : {0.0f, 5.0f, 10.0f})
        message.AddFloat("load", value);
    window->MessageReceived(&message);
    auto* probe = dynamic_cast<Probe*>(window->FindView("graph_view")->ChildAt(0));
    const kit::Palette& palette = kit::Palette::Kit();
    const uint32 traced = palette.Word(palette.IndexFor(probe->Color()));
    window->Unlock();
    const kit::WindowInfo info = display->FindWindow("scaled").value();
    ScaledShot shot;
    EXPECT_TRUE(WaitFor([&] {
        shot.picture = display->WindowPixels(info.id);
        return std::count(shot.picture.pixels.begin(), shot.picture.pixels.end(), traced) > 0;
    })) << "no trace";
    window->Lock();
    shot.band = StatViewInspector(*dynamic_cast<StatView*>(window->FindView("theView")))
                    .TheCaption()
                    .Band();
    window->Unlock();

    // The mode field of the row, where a click at scale 1 finds it (see
    // ModeMenuChoiceReachesTheProbe), in this scale's pixels.
    EXPECT_TRUE(display->Click(info.frame.left + n * 250, info.frame.top + n * 112));
    const std::optional<kit::WindowInfo> menu = ShownMenu(display);
    EXPECT_TRUE(menu.has_value()) << "the mode menu did not open";
    if (menu) {
        shot.menuWidth = menu->frame.width;
        display->Click(menu->frame.left + menu->frame.width / 2, menu->frame.top + n * 10);
        shot.modeOff = WaitFor([&] {
            window->Lock();
            const bool off = ProbeInspector(*probe).Mode() == MODE_OFF;
            window->Unlock();
            return off;
        });
    }
    window->Lock();
    window->Quit();
    return shot;
}

// The rows of the caption's band that hold dark text pixels.
int32 TextRows(const kit::Picture& picture, BRect band, int32 n)
{
    int32 rows = 0;
    for (int32 y = n * (3 + int32(band.top)); y < n * (4 + int32(band.bottom)); y++) {
        bool dark = false;
        for (int32 x = n * (3 + int32(band.left)); x < n * (4 + int32(band.right)); x++)
            dark = dark || (picture.At(x, y) & 0xff) < 0x80;
        rows += dark;
    }
    return rows;
}

} // namespace

// At scale 2 a window shows its scale-1 picture with every pixel doubled
// (the frame, the caption's band, the traces, the row's swatch), its text
// twice as tall; a click at twice a place lands in the same view, and the
// menu it opens is twice as wide.
TEST(ScaledWindow, ShowsEveryPixelTwiceAndTakesClicksInTheSameViews)
{
    const ScaledShot plain = ShowAtScale("1");
    const ScaledShot doubled = ShowAtScale("2");
    ASSERT_EQ(doubled.picture.width, 2 * plain.picture.width);
    ASSERT_EQ(doubled.picture.height, 2 * plain.picture.height);
    EXPECT_EQ(doubled.band, plain.band) << "the layout stays in the kit's units";

    // The trace area below the caption's band, and the swatch of the row
    // (the probe set at (5, 103.5), the swatch 6 pixels in).
    int32 wrong = 0;
    auto compare = [&](int32 x, int32 y) {
        for (int32 dy = 0; dy < 2; dy++)
            for (int32 dx = 0; dx < 2; dx++)
                wrong += doubled.picture.At(2 * x + dx, 2 * y + dy) != plain.picture.At(x, y);
    };
    for (int32 y = kTraceTop + int32(plain.band.bottom); y <= kTraceTop + 94; y++)
        for (int32 x = kTraceLeft; x <= kTraceLeft + 292; x++)
            compare(x, y);
    for (int32 y = 110; y <= 117; y++)
        for (int32 x = 11; x <= 18; x++)
            compare(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(doubled.picture.At(2 * 14, 2 * 113), plain.picture.At(14, 113));
    EXPECT_NE(plain.picture.At(14, 113) & 0xffffff, kWhite) << "the swatch is coloured";
    EXPECT_EQ(doubled.picture.At(2 * kTraceLeft + 2, 2 * kTraceTop + 2),
              plain.picture.At(kTraceLeft + 1, kTraceTop + 1))
        << "the caption's band";

    const int32 textRows = TextRows(plain.picture, plain.band, 1);
    EXPECT_GT(textRows, 3);
    EXPECT_EQ(TextRows(doubled.picture, doubled.band, 2), 2 * textRows);

    EXPECT_TRUE(plain.modeOff);
    EXPECT_TRUE(doubled.modeOff) << "the click at scale 2 reached the row's mode menu";
    EXPECT_EQ(doubled.menuWidth, 2 * plain.menuWidth);
}
