// A window draws into the display's pixels of its native window: what a
// read of the screen sees while it draws, resizes in the middle of drawing,
// and what was drawn before the window was first shown.
#include "InterfaceTestSupport.h"

#include <Message.h>
#include <View.h>
#include <Window.h>
#include <WindowPicture.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using test::Headless;

namespace {

constexpr uint32 kRed = 0xffff0000;
constexpr uint32 kWhite = 0xffffffff;

// Paints itself a band at a time, in a new colour each pass, a pause after
// each band so that reads come in the middle of passes, and asks for the
// next pass at the end of each until told to stop.
class Repainter : public BView {
public:
    explicit Repainter(BRect frame) : BView(frame, "repainter", B_FOLLOW_NONE, B_WILL_DRAW) {}

    void Draw(BRect) override
    {
        const uint8 shade = uint8(++fPasses);
        SetHighColor(shade, 0, 255 - shade);
        for (float top = 0; top <= Bounds().bottom; top += 4) {
            FillRect(BRect(0, top, Bounds().right, top + 3));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        passes.Raise();
        if (!stop)
            Invalidate();
    }

    std::atomic<bool> stop{false};
    test::Counter passes;

private:
    int32 fPasses = 0;
};

// Whether the box (left, top, width x height) of a picture has one colour.
bool Uniform(const kit::Picture& picture, int32 left, int32 top, int32 width, int32 height)
{
    for (int32 y = top; y < top + height; y++) {
        for (int32 x = left; x < left + width; x++) {
            if (picture.At(x, y) != picture.At(left, top))
                return false;
        }
    }
    return true;
}

} // namespace

TEST(WindowPixels, ReadsWhileTheWindowDrawsSeeWholePasses)
{
    auto* window = new BWindow(BRect(600, 500, 639, 539), "repainted", B_NO_BORDER_WINDOW_LOOK,
                               B_NORMAL_WINDOW_FEEL, 0);
    auto* view = new Repainter(window->Bounds());
    window->AddChild(view);
    const kit::NativeWindowId id = test::ShowAndWait(window);
    ASSERT_TRUE(view->passes.WaitFor(2));
    for (int32 read = 0; read < 100; read++) {
        ASSERT_TRUE(Uniform(Headless().WindowPixels(id), 0, 0, 40, 40)) << "read " << read;
        ASSERT_TRUE(Uniform(Headless().Screen(), 600, 500, 40, 40)) << "read " << read;
    }
    view->stop = true;
    test::QuitWindow(window);
}

namespace {

// Red all over. Once, it grows the window to twice its height while it
// draws, and fills all of itself again at once: in a pass or in a message.
class Grower : public BView {
public:
    static constexpr uint32 kGrow = 'tgro';

    Grower(BRect frame, bool inPass)
        : BView(frame, "grower", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fInPass(inPass)
    {
    }

    void Draw(BRect) override
    {
        SetHighColor(255, 0, 0);
        FillRect(Bounds());
        if (fInPass && !fGrown)
            Grow();
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kGrow)
            Grow();
        else
            BView::MessageReceived(message);
    }

    test::Counter grown;

private:
    void Grow()
    {
        fGrown = true;
        SetHighColor(255, 0, 0);
        FillRect(Bounds());
        Window()->ResizeBy(0, Bounds().Height() + 1);
        FillRect(Bounds());
        grown.Raise();
    }

    const bool fInPass;
    bool fGrown = false;
};

} // namespace

TEST(WindowPixels, AResizeWhileDrawingDrawsOnInTheNewPixels)
{
    for (const bool inPass : {true, false}) {
        SCOPED_TRACE(inPass ? "in a pass" : "in a message");
        auto* window = new BWindow(BRect(700, 300, 729, 319), "grown", B_NO_BORDER_WINDOW_LOOK,
                                   B_NORMAL_WINDOW_FEEL, 0);
        auto* view = new Grower(window->Bounds(), inPass);
        window->AddChild(view);
        const kit::NativeWindowId id = test::ShowAndWait(window);
        BMessage grow(Grower::kGrow);
        if (!inPass)
            window->PostMessage(&grow, view);
        ASSERT_TRUE(view->grown.WaitFor(1));
        kit::Picture picture;
        ASSERT_TRUE(test::WaitUntil([&] {
            picture = Headless().WindowPixels(id);
            return picture.height == 40 && Uniform(picture, 0, 0, 30, 40);
        }));
        EXPECT_EQ(picture.At(0, 39), kRed);
        test::QuitWindow(window);
    }
}

TEST(WindowPixels, WhatWasDrawnBeforeTheFirstShowIsDrawnAgain)
{
    auto* window = new BWindow(BRect(800, 100, 819, 109), "early", B_NO_BORDER_WINDOW_LOOK,
                               B_NORMAL_WINDOW_FEEL, 0);
    auto* red = new BView(BRect(0, 0, 9, 9), "red", B_FOLLOW_NONE, 0);
    red->SetViewColor(255, 0, 0);
    window->AddChild(red);
    window->Lock();
    window->UpdateIfNeeded(); // nowhere to draw yet
    const BWindowPicture before(window);
    window->Unlock();
    EXPECT_EQ(before.PixelAt(5, 5), kWhite);

    const kit::NativeWindowId id = test::ShowAndWait(window);
    kit::Picture picture;
    ASSERT_TRUE(test::WaitUntil([&] {
        picture = Headless().WindowPixels(id);
        return picture.width == 20 && picture.At(5, 5) == kRed;
    }));
    EXPECT_EQ(picture.At(15, 5), kWhite);
    test::QuitWindow(window);
}
