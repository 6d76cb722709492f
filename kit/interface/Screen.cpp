/*
 * Describes the one screen there is, asking the display for its frame and scale on each call, so a
 * BScreen holds no copy that could become stale.
 */
#include <Screen.h>

#include "kit/backend/Display.h"

BScreen::BScreen(screen_id id) : fValid(id.id == B_MAIN_SCREEN_ID.id) {}

BScreen::BScreen(BWindow*) : fValid(true) {}

bool BScreen::IsValid() const
{
    return fValid;
}

BRect BScreen::Frame() const
{
    if (!fValid)
        return BRect();
    // The kit pixels that the display's pixels hold whole.
    const kit::PixelRect frame = kit::Display::Get().ScreenFrame();
    const kit::PixelScale scale = kit::Display::Get().Scale();
    // One is taken off after the conversion, in kit units: 2560 pixels at scale 2 give 1280 - 1 =
    // 1279, where 2559 / 2 would not be whole.
    return BRect(float(scale.ToKit(frame.left)), float(scale.ToKit(frame.top)),
                 float(scale.ToKit(frame.left + frame.width) - 1),
                 float(scale.ToKit(frame.top + frame.height) - 1));
}

color_space BScreen::ColorSpace() const
{
    return fValid ? B_RGB32 : B_NO_COLOR_SPACE;
}
