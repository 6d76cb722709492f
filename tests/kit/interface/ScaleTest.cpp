// Windows on a headless screen drawn at a scale above 1: frames and the
// screen's frame stay in the kit's units, and only the pixels grow. Every
// pixel of a scene without text is, at scale N, the scale-1 pixel of the kit
// pixel it lies in; text is rendered at N times its size.
#include "InterfaceTestSupport.h"

#include <Bitmap.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>
#include <WindowPicture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using test::Headless;

namespace {

constexpr uint32 kWhite = 0xffffffff;

// Lines, outlines, a patterned fill at fractional edges, a polygon, a
// bitmap scaled onto a larger rectangle, and children in their own colours,
// one of them clipped by the scene's edge; no text.
class Scene : public BView {
public:
    explicit Scene(BRect frame) : BView(frame, "scene", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        SetViewColor(230, 230, 230);
        auto* inner = new BView(BRect(50, 5, 64, 24), "inner", B_FOLLOW_NONE, 0);
        inner->SetViewColor(0, 160, 0);
        AddChild(inner);
        auto* clipped = new BView(BRect(90, 40, 120, 60), "clipped", B_FOLLOW_NONE, 0);
        clipped->SetViewColor(160, 0, 160);
        AddChild(clipped);
        // A 4 x 4 checker board of black and white.
        for (int32 y = 0; y < 4; y++) {
            auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(fChecker.Bits()) +
                                                  y * fChecker.BytesPerRow());
            for (int32 x = 0; x < 4; x++)
                row[x] = (x + y) % 2 == 0 ? 0xff000000 : kWhite;
        }
    }

    void Draw(BRect) override
    {
        SetHighColor(200, 0, 0);
        StrokeLine(BPoint(2, 3), BPoint(40, 27));
        SetHighColor(0, 0, 200);
        StrokeRect(BRect(5, 30, 30, 45));
        FillRect(BRect(35.4f, 31, 44.6f, 44), B_MIXED_COLORS);
        const BPoint triangle[] = {BPoint(60, 30), BPoint(88, 44), BPoint(52, 46)};
        FillPolygon(triangle, 3);
        DrawBitmap(&fChecker, BRect(0, 0, 3, 3), BRect(70, 2, 85, 17));
    }

private:
    BBitmap fChecker{BRect(0, 0, 3, 3), B_RGB32};
};

struct Shown {
    kit::Picture pixels;
    kit::PixelRect frame;
    int32 pictureWidth = 0;
};

// Shows a window holding `content` at the display's scale, and what it drew.
Shown ShowAndTake(BRect frame, BView* content)
{
    auto* window = new BWindow(frame, "scaled", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    window->AddChild(content);
    const kit::NativeWindowId id = test::ShowAndWait(window);
    Shown shown{Headless().WindowPixels(id), Headless().FindWindow("scaled")->frame, 0};
    window->Lock();
    EXPECT_EQ(window->Frame(), frame) << "the frame stays in the kit's units";
    shown.pictureWidth = BWindowPicture(window).Width();
    window->Unlock();
    test::QuitWindow(window);
    return shown;
}

// The box of the pixels that are not white; empty when all are.
kit::PixelRect Inked(const kit::Picture& picture)
{
    int32 left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int32 y = 0; y < picture.height; y++) {
        for (int32 x = 0; x < picture.width; x++) {
            if (picture.At(x, y) == kWhite)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

TEST(Scale, EveryPixelIsThePixelOfItsKitPixelAtScaleOne)
{
    const BRect frame(100.4f, 50.6f, 199.4f, 99.6f); // kit pixels 100..199 and 51..100
    const Shown plain = ShowAndTake(frame, new Scene(BRect(0, 0, 99, 49)));
    ASSERT_EQ(plain.pixels.width, 100);
    ASSERT_EQ(plain.pixels.height, 50);
    for (const char* factor : {"2", "1.5", "3"}) {
        SCOPED_TRACE(factor);
        test::ScopedScale scale(factor);
        const kit::PixelScale at = Headless().Scale();
        EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1023, 767));
        EXPECT_EQ(Headless().Screen().width, at.ToDevice(1024));
        EXPECT_EQ(Headless().Screen().height, at.ToDevice(768));

        const Shown scaled = ShowAndTake(frame, new Scene(BRect(0, 0, 99, 49)));
        EXPECT_EQ(scaled.frame.left, at.ToDevice(100));
        EXPECT_EQ(scaled.frame.top, at.ToDevice(51));
        ASSERT_EQ(scaled.pixels.width, at.ToDevice(100));
        ASSERT_EQ(scaled.pixels.height, at.ToDevice(50));
        EXPECT_EQ(scaled.frame.width, scaled.pixels.width);
        EXPECT_EQ(scaled.pictureWidth, scaled.pixels.width) << "a saved picture is what it shows";
        int32 wrong = 0;
        for (int32 y = 0; y < scaled.pixels.height; y++) {
            for (int32 x = 0; x < scaled.pixels.width; x++)
                wrong += scaled.pixels.At(x, y) != plain.pixels.At(at.ToKit(x), at.ToKit(y));
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Text is drawn at twice its size: twice as tall, from twice as far along.
TEST(Scale, TextIsRenderedAtItsSizeTimesTheScale)
{
    class Label : public BView {
    public:
        Label() : BView(BRect(0, 0, 59, 19), "label", B_FOLLOW_NONE, B_WILL_DRAW) {}
        void Draw(BRect) override { DrawString("Wq", BPoint(3, 14)); }
    };
    const BRect frame(10, 10, 69, 29);
    const kit::PixelRect plain = Inked(ShowAndTake(frame, new Label()).pixels);
    ASSERT_GT(plain.width, 0);
    test::ScopedScale scale("2");
    const kit::PixelRect doubled = Inked(ShowAndTake(frame, new Label()).pixels);
    EXPECT_EQ(doubled.left, 2 * plain.left);
    EXPECT_EQ(doubled.top, 2 * plain.top);
    EXPECT_EQ(doubled.height, 2 * plain.height);
    EXPECT_GT(doubled.width, plain.width * 3 / 2);
    EXPECT_LE(doubled.width, 2 * plain.width);
}
