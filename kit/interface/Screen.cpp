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
    kit::PixelRect frame = kit::Display::Get().ScreenFrame();
    return BRect(float(frame.left), float(frame.top), float(frame.left + frame.width - 1),
                 float(frame.top + frame.height - 1));
}

color_space BScreen::ColorSpace() const
{
    return fValid ? B_RGB32 : B_NO_COLOR_SPACE;
}
