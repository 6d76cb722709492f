/*
 * Draws traces into offscreen bitmaps and checks both the points a probe keeps and the pixels it
 * leaves. A mode set by message decides how samples become points. DodrawOsci builds them, strokes
 * the line and keeps the polygon; UndrawOsci strokes over that kept polygon in the low colour, so
 * erasing has to come before the next drawing replaces it.
 */
#include "MessageCodes.h"
#include "PrivateState.h"

#include <Bitmap.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A probe and a 5 x 12 drawing target in a 32-bit bitmap: traces of four
// points at x = 1..4, y = 11 - 10 v.
class Trace : public testing::Test {
protected:
    void SetUp() override
    {
        // These are static members shared by all probes, so they are set before the probe is built
        // and no test inherits another's values.
        Probe::creation_number = 0;
        Probe::ProbeFrame = BRect(0, 0, 291, 20);
        probe = std::make_unique<Probe>("p", 16);
        bitmap = std::make_unique<BBitmap>(BRect(0, 0, 5, 12), B_RGB32, true, true);
        target = new BView(BRect(0, 0, 5, 12), "target", 0, B_WILL_DRAW);
        // The bitmap owns the view from here on, so target stays a plain pointer. Drawing into it
        // needs the bitmap locked.
        bitmap->AddChild(target);
        bitmap->Lock();
        target->FillRect(target->Bounds(), B_SOLID_LOW);
    }
    void TearDown() override { bitmap->Unlock(); }

    void SetMode(uint32 mode)
    {
        BMessage command(mode);
        probe->MessageReceived(&command);
    }

    std::vector<BPoint> Points() const { return ProbeInspector(*probe).TracePoints(); }

    uint32 Pixel(int32 x, int32 y) const
    {
        // Rows are BytesPerRow apart, which may be more than the visible pixels need; the mask
        // drops the byte that is not colour.
        const auto* row = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
        return reinterpret_cast<const uint32*>(row)[x] & 0xffffff;
    }
    int32 PixelsOf(uint32 rgb) const
    {
        int32 n = 0;
        // BRect edges are inclusive, so 0..5 by 0..12 is 6 x 13 = 78 pixels.
        for (int32 y = 0; y <= 12; y++)
            for (int32 x = 0; x <= 5; x++)
                n += Pixel(x, y) == rgb;
        return n;
    }

    static constexpr uint32 kWhite = 0xffffff;
    static constexpr uint32 kProbeColour = 0x028280; // (2, 130, 128)

    std::unique_ptr<Probe> probe;
    std::unique_ptr<BBitmap> bitmap;
    BView* target = nullptr;
};

void ExpectPoints(const std::vector<BPoint>& actual, std::vector<BPoint> expected)
{
    // Keeps the loop from indexing past a shorter list. A failure leaves just this helper; the
    // calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << "point " << i;
        EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << "point " << i;
    }
}

TEST_F(Trace, PointsInEveryMode)
{
    probe->AddValue(0);
    probe->AddValue(10);
    // In MODE_ALL x = 4 falls halfway between the samples, so v = 0.5 and y = 6. In MODE_AVERAGE x
    // = 3 covers 3/5 of two samples, 1.2: (0 + 10) / 1.2 = 8.33, v = 0.833, y = 11 - 8.33 = 8/3.
    const std::pair<uint32, std::vector<BPoint>> cases[] = {
        {MODE_SCROLL, {{1, 11}, {2, 11}, {3, 11}, {4, 1}}},
        {MODE_ALL, {{1, 11}, {2, 11}, {3, 11}, {4, 6}}},
        {MODE_AVERAGE, {{1, 11}, {2, 11}, {3, 8.0f / 3}, {4, 4.75f}}},
    };
    for (const auto& [mode, expected] : cases) {
        SetMode(mode);
        probe->DodrawOsci(target);
        SCOPED_TRACE(mode);
        ExpectPoints(Points(), expected);
    }
}

TEST_F(Trace, EqualSamplesDrawTheMiddleLine)
{
    for (int i = 0; i < 3; i++)
        probe->AddValue(7);
    for (uint32 mode : {MODE_SCROLL, MODE_ALL, MODE_AVERAGE}) {
        SetMode(mode);
        probe->DodrawOsci(target);
        ExpectPoints(Points(), {{1, 6}, {2, 6}, {3, 6}, {4, 6}});
    }
}

TEST_F(Trace, StrokedInTheProbeColourAndErasedInItsLowColour)
{
    probe->AddValue(0);
    probe->AddValue(10);
    probe->DodrawOsci(target);
    EXPECT_EQ(Pixel(4, 1), kProbeColour);
    EXPECT_EQ(Pixel(1, 11), kProbeColour);
    EXPECT_GT(PixelsOf(kProbeColour), 4); // the polyline joins its points
    probe->UndrawOsci(target);
    EXPECT_EQ(PixelsOf(kWhite), 6 * 13);
}

TEST_F(Trace, ModeOffReplacesTheTraceWithAnEmptyOne)
{
    probe->AddValue(1);
    probe->DodrawOsci(target);
    const BPolygon* before = ProbeInspector(*probe).Trace();
    ASSERT_NE(before, nullptr);
    // Erased first, because the DodrawOsci below swaps in an empty trace and the old points are
    // then gone.
    probe->UndrawOsci(target);
    SetMode(MODE_OFF);
    probe->DodrawOsci(target);
    EXPECT_TRUE(Points().empty());
    EXPECT_EQ(PixelsOf(kWhite), 6 * 13);
    probe->UndrawOsci(target); // erasing an empty trace draws nothing either
    EXPECT_EQ(PixelsOf(kWhite), 6 * 13);
}

TEST_F(Trace, UndrawBeforeAnyTraceDrawsNothing)
{
    probe->AddValue(1);
    probe->UndrawOsci(target);
    EXPECT_EQ(ProbeInspector(*probe).Trace(), nullptr);
    EXPECT_EQ(PixelsOf(kWhite), 6 * 13);
}

TEST_F(Trace, NarrowTargetsGiveNoPoints)
{
    probe->AddValue(1);
    // Points lie strictly between the view's edges, so a width of 1 already leaves no room for
    // one. An empty polygon is still stored.
    for (float width : {1.0f, 0.5f, 0.0f}) {
        BBitmap narrow(BRect(0, 0, width, 12), B_RGB32, true, true);
        auto* view = new BView(BRect(0, 0, width, 12), "narrow", 0, B_WILL_DRAW);
        narrow.AddChild(view);
        narrow.Lock();
        probe->DodrawOsci(view);
        narrow.Unlock();
        EXPECT_TRUE(Points().empty()) << width;
        EXPECT_NE(ProbeInspector(*probe).Trace(), nullptr);
    }
}

// An average trace carries its sums from pass to pass; after samples arrive
// in small and large batches every point still shows exactly AvgValue.
TEST_F(Trace, AverageTraceMatchesTheReaderAsSamplesArrive)
{
    BBitmap wide(BRect(0, 0, 100, 12), B_RGB32, true, true);
    auto* view = new BView(BRect(0, 0, 100, 12), "wide", 0, B_WILL_DRAW);
    wide.AddChild(view);
    wide.Lock();
    SetMode(MODE_AVERAGE);
    float next = 0;
    // Batch 0 draws the empty probe, with every point at 0.5. As the count grows, each point
    // averages a longer stretch of samples, so sums carried over have to advance.
    for (int32 batch : {0, 1, 3, 1, 40, 2, 500, 1, 7000, 3}) {
        for (int32 i = 0; i < batch; i++, next += 1)
            probe->AddValue(std::sin(next) * 100);
        probe->DodrawOsci(view);
        const std::vector<BPoint> points = Points();
        ASSERT_EQ(points.size(), 99u);
        for (int32 i = 0; i < 99; i++) {
            const float v = probe->AvgValue(float(i + 1) / float(100));
            // The comparison is exact, so the fraction is divided in float and the height computed
            // in double before narrowing; rearranging it as 11 - 10 v could round differently.
            ASSERT_EQ(points[i].y, float((1.0 - v) * 10 + 1))
                << "point " << i << " after " << batch;
        }
    }
    wide.Unlock();
}

} // namespace
