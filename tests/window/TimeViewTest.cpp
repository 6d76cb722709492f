// A statistics window paused, in a time view and gone quiet, drawn by
// direct pulses and read back from its trace bitmap.
#include "GraphView.h"
#include "MessageCodes.h"
#include "PrivateState.h"
#include "StatView.h"
#include "TimeTrace.h"
#include "ViewerClock.h"
#include "ZentrelWin.h"

#include "kit/private/interface/Palette.h"

#include <Bitmap.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// It is also a multiple of 15 s, so the first tick stands at the history's start and the tick test
// can count seconds from zero.
const int64 kStart = 1766617200000; // a round hour

// Keeps the window locked from SetUp to TearDown and calls its methods on the test's own thread,
// so the effect of a step can be checked on the next line.
class TimeView : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        // Static members outlive a test, so the position and the colour count start afresh in each
        // one.
        ZentrelWin::WinPos = BPoint(0, 0);
        Probe::creation_number = 0;
        window = new ZentrelWin(BRect(100, 100, 400, 300), "tv");
        window->Lock();
        stat = dynamic_cast<StatView*>(window->FindView("theView"));
    }
    void TearDown() override
    {
        ViewerClock::Set(0);
        // Quit needs the lock taken in SetUp and deletes the window, so nothing may use window or
        // stat after it.
        window->Quit();
    }

    // n samples of v, i % 10 for the i-th, 100 ms apart from kStart + 100 * first.
    void Send(int32 first, int32 n)
    {
        BMessage message(STAT_MSG);
        message.AddString("id", "tv");
        // Each pass adds one value and one time, so both fields keep equal counts: Send(50, 7)
        // carries the values 0 to 6 at 5.0 to 5.6 s after kStart.
        for (int32 i = first; i < first + n; i++) {
            message.AddFloat("v", float(i % 10));
            message.AddDouble("sample_time", double(kStart + 100 * i) / 1000);
        }
        window->MessageReceived(&message);
    }
    Probe* TheProbe()
    {
        return dynamic_cast<GraphView*>(window->FindView("graph_view"))->ProbeAt(0);
    }
    // Copies the bits, so a picture taken before a later drawing stays as it was.
    std::vector<uint8> Bitmap()
    {
        const BBitmap* bitmap = StatViewInspector(*stat).Bitmap();
        const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
        return std::vector<uint8>(bits, bits + bitmap->BitsLength());
    }
    uint8 Pixel(int32 x, int32 y)
    {
        const BBitmap* bitmap = StatViewInspector(*stat).Bitmap();
        // One byte a pixel, a palette index; rows are stepped by BytesPerRow since they may be
        // wider than the picture.
        return static_cast<const uint8*>(bitmap->Bits())[y * bitmap->BytesPerRow() + x];
    }
    std::string CaptionText() { return StatViewInspector(*stat).TheCaption().Text(); }

    ZentrelWin* window = nullptr;
    StatView* stat = nullptr;
};

TEST_F(TimeView, PausedTracesStayWhileSamplesAreStoredAndResumeAsLive)
{
    Send(0, 50);
    stat->Pulse();
    const std::vector<uint8> before = Bitmap();
    stat->ClickTrace();
    EXPECT_EQ(CaptionText(), "tv \u00b7 paused \u00b7 +0");
    Send(50, 7);
    stat->Pulse();
    EXPECT_EQ(Bitmap(), before);
    EXPECT_EQ(CaptionText(), "tv \u00b7 paused \u00b7 +7");
    EXPECT_EQ(TheProbe()->CountSamples(), 57);

    stat->ClickTrace();
    EXPECT_EQ(CaptionText(), "tv");
    // As live as a window that never paused.
    ZentrelWin::WinPos = BPoint(0, 0);
    Probe::creation_number = 0; // the same colour
    auto* reference = new ZentrelWin(BRect(100, 100, 400, 300), "tv");
    reference->Lock();
    // There is no sample_time here: the 57 values alone must draw the same live picture as the two
    // timed batches.
    BMessage message(STAT_MSG);
    for (int32 i = 0; i < 57; i++)
        message.AddFloat("v", float(i % 10));
    reference->MessageReceived(&message);
    auto* referenceView = dynamic_cast<StatView*>(reference->FindView("theView"));
    referenceView->Pulse();
    const BBitmap* expected = StatViewInspector(*referenceView).Bitmap();
    const uint8* bits = static_cast<const uint8*>(expected->Bits());
    // The first window gets no Pulse after its second click, so the click itself has to redraw
    // with the samples stored meanwhile.
    EXPECT_EQ(Bitmap(), std::vector<uint8>(bits, bits + expected->BitsLength()));
    reference->Quit();
}

// The whole 100 s: each column strokes the min..max of the samples whose
// times fall in it, and ticks every 15 s stand on the bottom edge.
TEST_F(TimeView, ColumnsShowTheirSamplesMinToMaxAndTicksRoundTimes)
{
    Send(0, 1000);
    stat->WheelTrace(0, 0, true, 150); // a pan of nothing: paused, at the live span
    ASSERT_EQ(stat->View().Current(), ViewState::kFixed);
    stat->WheelTrace(0, 30, false, 150); // out to the whole history
    const TimeTrace columns = stat->Columns();
    ASSERT_EQ(columns.Columns(), 291);
    EXPECT_EQ(columns.ColumnTime(0), kStart);
    const uint8 ink = kit::Palette::Kit().IndexFor(TheProbe()->Color());
    const uint8 tick = kit::Palette::Kit().IndexFor(rgb_color{120, 120, 120, 255});
    const int32 height = 93;
    // Maps 9 to row 1 and 0 to row 92; 3 gives (1 - 3/9) * 91 + 1 = 61.67, thus row 62.
    const auto y = [&](int32 value) {
        return int32(std::lround((1 - value / 9.0) * (height - 2) + 1));
    };
    for (int32 c = 0; c < columns.Columns(); c++) {
        // Both start outside 0..9, so high stays -1 for a column without samples. Columns are
        // about 343 ms wide: column 0 holds samples 0 to 3, and column 2 holds the values 7, 8, 9
        // and 0, so its stroke runs from 0 to 9.
        int32 low = 10, high = -1;
        for (int32 i = 0; i < 1000; i++) {
            const double t = kStart + 100.0 * i;
            if (t >= columns.ColumnTime(c) && t < columns.ColumnTime(c + 1)) {
                low = std::min(low, i % 10);
                high = std::max(high, i % 10);
            }
        }
        // Stops at row 89, above the ticks on row 91; a stroke down to the value 0 would reach row
        // 92.
        for (int32 row = 1; row < height - 3; row++) {
            const bool inside = high >= 0 && row >= y(high) && row <= y(low);
            ASSERT_EQ(Pixel(c + 1, row) == ink, inside) << c << "," << row;
        }
        float shownLow, shownHigh;
        ASSERT_EQ(columns.ColumnRange(*TheProbe(), c, &shownLow, &shownHigh), high >= 0) << c;
        if (high >= 0) {
            EXPECT_EQ(shownLow, low);
            EXPECT_EQ(shownHigh, high);
        }
    }
    for (int32 second = 0; second < 100; second += 15) {
        // Second 15 lies in column 15000 / 343 = 43, drawn at x = 44 because column 0 stands at x
        // = 1.
        const int32 x = int32(second * 1000 / columns.ColumnWidth()) + 1;
        EXPECT_EQ(Pixel(x, height - 2), tick) << second;
        EXPECT_NE(Pixel(x + 5, height - 2), tick) << second;
    }
    stat->BackToLive();
    EXPECT_EQ(stat->View().Current(), ViewState::kLive);
}

TEST_F(TimeView, AProbeGoesQuietAfterFiveOfItsIntervalsOrFiveSeconds)
{
    BMessage message(STAT_MSG);
    message.AddFloat("v", 1);
    for (int32 i = 0; i < 40; i++) {
        ViewerClock::Set(kStart + 2000 * i); // every 2 s: quiet after 10 s
        window->MessageReceived(&message);
    }
    const int64 last = kStart + 2000 * 39;
    // Five intervals of 2 s outweigh the five seconds: after 9999 ms the probe is not yet quiet,
    // and after exactly 10000 ms it is.
    ViewerClock::Set(last + 9999);
    stat->CheckQuiet();
    EXPECT_FALSE(TheProbe()->Quiet());
    ViewerClock::Set(last + 10000);
    stat->CheckQuiet();
    EXPECT_TRUE(TheProbe()->Quiet());
    EXPECT_TRUE(stat->AllQuiet());
    stat->Pulse();
    EXPECT_EQ(CaptionText(), "tv \u00b7 quiet");
    // A single new sample ends the quiet, without another CheckQuiet.
    window->MessageReceived(&message); // back
    EXPECT_FALSE(TheProbe()->Quiet());
    EXPECT_FALSE(stat->AllQuiet());
}

} // namespace
