// The viewer as a desktop tool, on the headless screen: windows pushed down
// as others grow, moved by dragging, the hover readout, and the context
// menu's save and close; and what a trace point reads in each mode.
#include "AppFixture.h"
#include "ColumnLayout.h"
#include "GraphView.h"
#include "ReadFile.h"
#include "SettingsFile.h"
#include "StatView.h"
#include "ViewerClock.h"

#include "kit/backend/headless/HeadlessDisplay.h"
#include "kit/private/interface/MenuView.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The trace area of a window: the statistics view at (3, 3), the bitmap
// copied to (1, 1) within it, 292 columns wide.
const int32 kTraceLeft = 4;
const int32 kTraceTop = 4;

class Desktop : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        display = kit::HeadlessDisplay::Active();
        ASSERT_NE(display, nullptr) << "the tests run on the headless display";
        setenv("XDG_DOCUMENTS_DIR", documents.Path().c_str(), 1);
    }

    static BMessage Samples(const char* id, const char* field, std::vector<float> values)
    {
        BMessage message = Stat(id);
        for (float value : values)
            message.AddFloat(field, value);
        return message;
    }

    // The window once it shows (with at least `height` pixels).
    kit::WindowInfo Shown(const std::string& title, int32 height = 0)
    {
        std::optional<kit::WindowInfo> info;
        EXPECT_TRUE(WaitFor([&] {
            info = display->FindWindow(title);
            return info.has_value() && info->visible && info->frame.height >= height;
        })) << title;
        return info.value_or(kit::WindowInfo{});
    }

    // The registered window of that title, once there is one.
    ZentrelWin* Titled(const std::string& title)
    {
        ZentrelWin* found = nullptr;
        EXPECT_TRUE(Eventually([&](ZentrelAppInspector& in) {
            for (int32 i = 0; i < in.CountWindows(); i++)
                if (in.WindowAt(i)->Title() == title)
                    found = in.WindowAt(i);
            return found != nullptr;
        })) << title;
        return found;
    }

    // Presses in the window's trace area, drags by (dx, dy) in four steps and
    // releases once the window has followed; false when it did not.
    bool Drag(const kit::WindowInfo& window, int32 dx, int32 dy)
    {
        const int32 x = window.frame.left + kTraceLeft + 50;
        const int32 y = window.frame.top + kTraceTop + 30;
        if (!display->Press(x, y, B_PRIMARY_MOUSE_BUTTON))
            return false;
        for (int32 step = 1; step <= 4; step++)
            display->MoveMouse(x + dx * step / 4, y + dy * step / 4, B_PRIMARY_MOUSE_BUTTON);
        const bool followed = WaitFor([&] {
            const kit::PixelRect now = display->FindWindow(window.title)->frame;
            return now.left == window.frame.left + dx && now.top == window.frame.top + dy;
        });
        display->Release(x + dx, y + dy);
        return followed;
    }

    std::optional<kit::WindowInfo> VisibleMenu() const
    {
        for (const kit::WindowInfo& info : display->Windows())
            if (info.visible && info.style.popupMenu)
                return info;
        return std::nullopt;
    }

    // The first visible pop-up menu.
    std::optional<kit::WindowInfo> OpenMenu()
    {
        std::optional<kit::WindowInfo> menu;
        WaitFor([&] { return (menu = VisibleMenu()).has_value(); });
        return menu;
    }

    // Right click in the trace area, then a click on the menu's entry.
    void ChooseFromMenu(const kit::WindowInfo& window, int32 entry)
    {
        // A menu opens at the pointer: the last one, still mapped under load,
        // would take this press and be mistaken for the new one.
        ASSERT_TRUE(WaitFor([&] { return !VisibleMenu().has_value(); })) << "a menu stayed open";
        const int32 x = window.frame.left + kTraceLeft + 40;
        const int32 y = window.frame.top + kTraceTop + 30;
        ASSERT_TRUE(display->Press(x, y, B_SECONDARY_MOUSE_BUTTON));
        ASSERT_TRUE(display->Release(x, y));
        const std::optional<kit::WindowInfo> menu = OpenMenu();
        ASSERT_TRUE(menu.has_value()) << "no menu opened";
        std::vector<kit::MenuEntry> entries(12);
        entries[2].separator = true;
        entries[4].separator = true;
        entries[7].separator = true;
        const BRect item = kit::MenuView::EntryFrame(entries, entry, float(menu->frame.width - 1));
        ASSERT_TRUE(display->Click(menu->frame.left + menu->frame.width / 2,
                                   menu->frame.top + int32(item.top + item.Height() / 2)));
    }

    // The saved files, not the hidden temporary ones they are written through.
    std::vector<fs::path> Saved() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(documents.Path())) {
            if (entry.path().filename().string()[0] != '.')
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    kit::HeadlessDisplay* display = nullptr;
    TemporaryDirectory documents{"zentrel-documents"};
};

TEST_F(Desktop, AGrowingWindowPushesTheOneBelow)
{
    Post(Samples("top", "a", {1}));
    Post(Samples("below", "b", {1}));
    EXPECT_EQ(Shown("below").frame.top, 287);
    BMessage grow = Stat("top");
    for (const char* name : {"c1", "c2", "c3", "c4", "c5"})
        grow.AddFloat(name, 1);
    Post(grow);
    // Two steps for the top window now: the other one a step lower.
    EXPECT_TRUE(WaitFor([&] { return display->FindWindow("below")->frame.top == 497; }));
}

// With the columns full a new window lies on the first one as a card, 24 px
// below its top; a click on the first one's caption raises it until the
// pointer leaves it.
TEST_F(Desktop, AClickOnACaptionRaisesTheWindowUntilThePointerLeaves)
{
    const char* const ids[] = {"w1", "w2", "w3", "w4", "w5", "w6", "card"};
    for (const char* id : ids)
        Post(Samples(id, "x", {1}));
    const kit::WindowInfo first = Shown("w1");
    const kit::WindowInfo card = Shown("card");
    EXPECT_EQ(card.frame.left, first.frame.left);
    EXPECT_EQ(card.frame.top, first.frame.top + 24);
    auto above = [&] {
        return display->FindWindow("w1")->order > display->FindWindow("card")->order;
    };
    ASSERT_FALSE(above());

    const int32 x = first.frame.left + 200;
    const int32 y = first.frame.top + 10;
    ASSERT_TRUE(display->MoveMouse(x, y));
    ASSERT_TRUE(display->Click(x, y));
    EXPECT_TRUE(WaitFor(above));
    display->MoveMouse(5, 5); // onto the desktop, where no window is
    EXPECT_TRUE(WaitFor([&] { return !above(); }));
}

// The context menu's Scale choices reach the window's traces, the one in
// force marked.
TEST_F(Desktop, TheMenuChoosesTheScale)
{
    Post(Samples("scaled", "x", {1, 2, 3}));
    const kit::WindowInfo window = Shown("scaled");
    ZentrelWin* found = Titled("scaled");
    ASSERT_NE(found, nullptr);
    auto scale = [&] {
        found->Lock();
        const auto chosen = dynamic_cast<GraphView*>(found->FindView("graph_view"))->TraceScale();
        found->Unlock();
        return chosen;
    };
    for (auto [entry, chosen] : {std::pair{10, GraphView::Scale::Window},
                                 {11, GraphView::Scale::FromZero},
                                 {9, GraphView::Scale::Own}}) {
        ChooseFromMenu(window, entry);
        EXPECT_TRUE(WaitFor([&] { return scale() == chosen; })) << entry;
    }
}

TEST_F(Desktop, DraggingMovesTheWindowOutOfTheColumn)
{
    Post(Samples("drag", "x", {1, 2, 3}));
    const kit::WindowInfo before = Shown("drag");
    EXPECT_TRUE(Drag(before, -120, 80));

    // Its place in the column is free for the next window.
    Post(Samples("next", "x", {1}));
    EXPECT_EQ(Shown("next").frame.top, before.frame.top);
}

TEST_F(Desktop, RestingThePointerShowsTheReadoutUntilItLeaves)
{
    Post(Samples("hover", "rising", {10, 20, 30, 40}));
    const kit::WindowInfo window = Shown("hover");
    // The rightmost column shows the newest sample.
    const int32 x = window.frame.left + kTraceLeft + 291;
    const int32 y = window.frame.top + kTraceTop + 40;
    ASSERT_TRUE(display->MoveMouse(x, y));
    const kit::WindowInfo readout = Shown("readout");
    // Beside the pointer, never under it (on the left when the screen's edge is near).
    EXPECT_TRUE(readout.frame.left > x || readout.frame.left + readout.frame.width < x);
    EXPECT_GT(readout.frame.top, y);
    EXPECT_TRUE(readout.style.floating && readout.style.avoidFocus && readout.style.borderless);

    // Off every window: the readout goes.
    display->MoveMouse(5, 5);
    EXPECT_TRUE(WaitFor([&] { return !display->FindWindow("readout")->visible; }));
}

TEST_F(Desktop, TheMenuSavesTheSamplesAndClosesTheWindow)
{
    setenv("TZ", "Europe/Zurich", 1);
    tzset();
    ViewerClock::Set(1766617200250); // 2025-12-24T23:00:00.250Z
    BMessage message = Samples("save/me", "first", {1.5f, -2, 1e-7f});
    message.AddFloat("second, quoted", 42);
    // Names a spreadsheet would run as formulas.
    for (const char* formula : {"=1+2", "+x", "-y", "@z,w"})
        message.AddFloat(formula, 7);
    Post(message);
    const kit::WindowInfo window = Shown("save/me");

    ChooseFromMenu(window, 0);
    ASSERT_TRUE(WaitFor([&] { return Saved().size() == 1; }));
    const fs::path csv = Saved()[0];
    EXPECT_EQ(csv.filename().string().rfind("zentrel-save_me-", 0), 0u) << csv;
    EXPECT_EQ(csv.extension(), ".csv");
    const std::string t = "2025-12-25T00:00:00.250+01:00";
    EXPECT_EQ(ReadFile(csv),
              "first.time,first,\"second, quoted.time\",\"second, quoted\","
              "'=1+2.time,'=1+2,'+x.time,'+x,'-y.time,'-y,\"'@z,w.time\",\"'@z,w\"\n" +
                  t + ",1.5," + t + ",42," + t + ",7," + t + ",7," + t + ",7," + t + ",7\n" + t +
                  ",-2,,,,,,,,,,\n" + t + ",1.00000001e-07,,,,,,,,,,\n");
    ViewerClock::Set(0);

    ChooseFromMenu(window, 1);
    ASSERT_TRUE(WaitFor([&] { return Saved().size() == 2; }));
    const std::string png = ReadFile(Saved()[1]);
    EXPECT_EQ(png.substr(1, 3), "PNG");

    ChooseFromMenu(window, 3);
    EXPECT_TRUE(Eventually([](ZentrelAppInspector& in) { return in.CountWindows() == 0; }));
    // A later message opens a fresh window in the same place.
    Post(Samples("save/me", "first", {3}));
    const kit::WindowInfo again = Shown("save/me");
    EXPECT_EQ(again.frame.left, window.frame.left);
    EXPECT_EQ(again.frame.top, window.frame.top);
}

// A sender's id reaches standard error escaped, so that it cannot steer
// the terminal.
TEST_F(Desktop, AFailedSaveNamesTheWindowEscaped)
{
    const std::string id = "\x1b]2;owned\x07\x1b[2Jid";
    setenv("XDG_DOCUMENTS_DIR", (documents.Path() + "/missing").c_str(), 1);
    const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", (documents.Path() + "/missing").c_str(), 1);
    Post(Samples(id.c_str(), "v", {1}));
    const kit::WindowInfo window = Shown(id);
    const std::string log = documents.Path() + "/.stderr";
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
    ChooseFromMenu(window, 0);
    const bool told = WaitFor([&] { return ReadFile(log).find('\n') != std::string::npos; });
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    setenv("HOME", home.c_str(), 1);
    ASSERT_TRUE(told);
    EXPECT_EQ(ReadFile(log), "zentrel: the data of \"\\x1b]2;owned\\x07\\x1b[2Jid\" was not saved: "
                             "neither $XDG_DOCUMENTS_DIR nor $HOME is a folder\n");
}

TEST(ShownValue, EachModeReadsTheSampleItsTraceShows)
{
    Probe::ProbeFrame = BRect(0, 0, 291, 20);
    Probe probe("p", 16);
    float value = 0;
    EXPECT_FALSE(probe.ShownValue(0, 10, &value)) << "no samples";
    for (float sample : {2.0f, 4.0f, 6.0f, 8.0f})
        probe.AddValue(sample);
    const struct {
        uint32 mode;
        int32 point;
        float expected;
    } cases[] = {
        {MODE_SCROLL, 9, 8}, {MODE_SCROLL, 8, 6}, {MODE_SCROLL, 0, 2},     {MODE_SCROLL, 42, 8},
        {MODE_ALL, 9, 7.2f}, {MODE_ALL, 0, 2},    {MODE_AVERAGE, 9, 5.5f},
    };
    for (const auto& c : cases) {
        BMessage mode(c.mode);
        probe.MessageReceived(&mode);
        ASSERT_TRUE(probe.ShownValue(c.point, 10, &value));
        EXPECT_NEAR(value, c.expected, 1e-4) << c.mode << " " << c.point;
    }
    BMessage off(MODE_OFF);
    probe.MessageReceived(&off);
    EXPECT_FALSE(probe.ShownValue(5, 10, &value));
}

// A click pauses the window and another resumes it; the wheel zooms into a
// time view, sideways it pans, and a double click goes back to live.
TEST_F(Desktop, ClicksAndTheWheelChangeWhatTheWindowShows)
{
    Post(Samples("gestures", "v", {1, 5, 2, 8, 3}));
    const kit::WindowInfo window = Shown("gestures");
    const int32 x = window.frame.left + kTraceLeft + 200;
    const int32 y = window.frame.top + kTraceTop + 60;
    const auto kind = [&] {
        ZentrelWin* win = nullptr;
        EXPECT_TRUE(Eventually([&](ZentrelAppInspector& in) {
            win = in.CountWindows() > 0 ? in.WindowAt(0) : nullptr;
            return win != nullptr;
        }));
        win->Lock();
        const ViewState::Kind current =
            dynamic_cast<StatView*>(win->FindView("theView"))->View().Current();
        win->Unlock();
        return current;
    };
    const auto becomes = [&](ViewState::Kind wanted) {
        return WaitFor([&] { return kind() == wanted; });
    };
    ASSERT_TRUE(display->Click(x, y));
    EXPECT_TRUE(becomes(ViewState::kPaused));
    ASSERT_TRUE(display->Click(x, y));
    EXPECT_TRUE(becomes(ViewState::kLive));
    ASSERT_TRUE(display->Wheel(x, y, 0, 1));
    EXPECT_TRUE(becomes(ViewState::kFollowing));
    ASSERT_TRUE(display->Wheel(x, y, -1, 0));
    EXPECT_TRUE(becomes(ViewState::kFixed));
    ASSERT_TRUE(display->Click(x, y));
    ASSERT_TRUE(display->Click(x, y, 2));
    EXPECT_TRUE(becomes(ViewState::kLive));
    // A press that moves more than 3 px is a drag, not a click: the click
    // after it pauses.
    ASSERT_TRUE(display->Press(x, y, B_PRIMARY_MOUSE_BUTTON));
    ASSERT_TRUE(display->MoveMouse(x + 4, y, B_PRIMARY_MOUSE_BUTTON));
    ASSERT_TRUE(display->Release(x + 4, y));
    ASSERT_TRUE(display->Click(x + 4, y));
    EXPECT_TRUE(becomes(ViewState::kPaused));
}

// Window settings kept in a private file, which each new application reads.
class Remembering : public Desktop {
protected:
    void SetUp() override
    {
        settings_path = config.Path() + "/zentrel/windows.ini";
        Desktop::SetUp();
    }

    void WriteSettings(const std::string& text)
    {
        fs::create_directories(fs::path(settings_path).parent_path());
        std::ofstream(settings_path, std::ios::binary) << text;
    }

    // The window's Scale and its probes' modes by name.
    struct State {
        GraphView::Scale scale;
        std::map<std::string, uint32> modes;
        bool operator==(const State&) const = default;
    };
    static State StateOf(ZentrelWin* window)
    {
        window->Lock();
        auto* graph = dynamic_cast<GraphView*>(window->FindView("graph_view"));
        State state{graph->TraceScale(), {}};
        for (int32 i = 0; i < graph->CountChildren(); i++)
            if (const Probe* probe = graph->ProbeAt(i))
                state.modes[probe->Name()] = probe->Mode();
        window->Unlock();
        return state;
    }

    // The mode chosen for a probe, as its menu sends it.
    static void Choose(ZentrelWin* window, const char* probe, uint32 mode)
    {
        window->Lock();
        BMessenger target(window->FindView(probe));
        window->Unlock();
        ASSERT_EQ(target.SendMessage(mode), B_OK);
    }

    static BMessage TwoProbes(const char* id)
    {
        BMessage message = Stat(id, "user", 1);
        message.AddFloat("sys", 2);
        return message;
    }

    TemporaryDirectory config{"zentrel-config"};
};

TEST_F(Remembering, AMovedWindowItsModesAndItsScaleComeBackAfterARestart)
{
    Post(TwoProbes("cpu"));
    const kit::WindowInfo before = Shown("cpu");
    ASSERT_TRUE(Drag(before, -120, 80));
    const kit::WindowInfo moved = Shown("cpu");
    Choose(Titled("cpu"), "user", MODE_ALL);
    ChooseFromMenu(moved, 11); // one scale from zero
    // Written within a second or so, while the viewer runs.
    EXPECT_TRUE(WaitFor([&] {
        const std::string text = ReadFile(settings_path);
        return text.find("probe user = all") != std::string::npos &&
               text.find("scale = zero") != std::string::npos &&
               text.find("position = " + std::to_string(moved.frame.left) + " ") !=
                   std::string::npos;
    })) << ReadFile(settings_path);

    Restart();
    Post(TwoProbes("cpu"));
    const kit::WindowInfo after = Shown("cpu", 131);
    EXPECT_EQ(after.frame.left, moved.frame.left);
    EXPECT_EQ(after.frame.top, moved.frame.top);
    const State restored{GraphView::Scale::FromZero, {{"sys", MODE_SCROLL}, {"user", MODE_ALL}}};
    EXPECT_TRUE(WaitFor([&] { return StateOf(Titled("cpu")) == restored; }));
    // It took no place in the column.
    Post(Samples("next", "x", {1}));
    EXPECT_EQ(Shown("next").frame.top, before.frame.top);

    // What changed just before a quit is kept too.
    Choose(Titled("cpu"), "sys", MODE_AVERAGE);
    ASSERT_TRUE(WaitFor([&] { return StateOf(Titled("cpu")).modes["sys"] == MODE_AVERAGE; }));
    Restart();
    Post(TwoProbes("cpu"));
    EXPECT_TRUE(WaitFor([&] { return StateOf(Titled("cpu")).modes["sys"] == MODE_AVERAGE; }));
}

TEST_F(Remembering, AWindowPositionInAMessageStillWinsAndNoneGoesOffTheScreen)
{
    WriteSettings("[placed]\nposition = 600 400\n[told]\nposition = 600 400\n"
                  "[far away]\nposition = 5000 -300\n");
    Restart();
    Post(Samples("placed", "x", {1}));
    BMessage told = Samples("told", "x", {1});
    told.AddPoint("window_position", BPoint(100, 50));
    Post(told);
    Post(Samples("far away", "x", {1}));
    // Its width and its caption strip stay on the 1024 x 768 screen.
    const std::pair<const char*, std::pair<int32, int32>> expected[] = {
        {"placed", {600, 400}}, {"told", {100, 50}}, {"far away", {1023 - 300, 0}}};
    for (const auto& [title, corner] : expected) {
        EXPECT_TRUE(WaitFor([&] {
            const kit::PixelRect frame = Shown(title).frame;
            return std::pair(frame.left, frame.top) == corner;
        })) << title;
    }
}

TEST_F(Remembering, ForgetStartsWithNoneAndRemembersWhatComesAfter)
{
    WriteSettings("[cpu]\nposition = 600 400\nscale = window\n[net]\nscale = zero\n");
    forget_settings = true;
    Restart();
    Post(TwoProbes("cpu"));
    const kit::WindowInfo window = Shown("cpu");
    EXPECT_NE(window.frame.left, 600);
    EXPECT_EQ(StateOf(Titled("cpu")).scale, GraphView::Scale::Own);
    ChooseFromMenu(window, 10); // one scale for the window
    EXPECT_TRUE(WaitFor([&] {
        return SettingsFile::Parse(ReadFile(settings_path)).windows.size() == 1 &&
               ReadFile(settings_path).find("[cpu]\nscale = window\n") != std::string::npos;
    })) << ReadFile(settings_path);
}

TEST_F(Remembering, ABrokenFileIsReportedOnceAndWhatIsSoundInItIsUsed)
{
    struct Case {
        std::string text;
        std::string said; // after the path
        int32 left;       // of the window "good"
    };
    const Case cases[] = {
        {"[good]\nposition = 600 400\nprobe x = sideways\n[good]\nscale = zero\n\x01junk\n",
         ": 4 lines ignored (line 3: an unknown mode)\n", 600},
        {"[good]\nposition = 600 400\n" + std::string(SettingsFile::kLargestFile, '#'),
         ": larger than 4 MiB; window settings start afresh\n", 518},
    };
    for (const Case& c : cases) {
        WriteSettings(c.text);
        testing::internal::CaptureStderr();
        Restart();
        Post(Samples("good", "x", {1}));
        EXPECT_EQ(Shown("good").frame.left, c.left);
        // One line, whatever else the kit may say.
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string line = "zentrel: " + settings_path + c.said;
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find("zentrel: "), said.rfind("zentrel: ")) << said;
    }
}

} // namespace
