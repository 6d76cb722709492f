#include "kit/backend/Display.h"

#include "kit/backend/headless/HeadlessDisplay.h"
#include "kit/backend/sdl/SdlDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

std::unique_ptr<Display> Headless(const char* why)
{
    std::unique_ptr<HeadlessDisplay> display = HeadlessDisplay::FromEnvironment();
    if (why != nullptr) {
        PixelRect frame = display->ScreenFrame();
        std::fprintf(stderr, "kit: %s; using a headless %dx%d screen\n", why, int(frame.width),
                     int(frame.height));
    }
    return display;
}

std::unique_ptr<Display> Open()
{
    const char* choice = std::getenv("KIT_DISPLAY");
    if (choice != nullptr && std::strcmp(choice, "headless") == 0)
        return Headless(nullptr);
    bool sdlAsked = choice != nullptr && std::strcmp(choice, "sdl") == 0;
    if (choice != nullptr && *choice != '\0' && !sdlAsked)
        std::fprintf(stderr, "kit: KIT_DISPLAY=%s is neither sdl nor headless\n", choice);
    if (std::unique_ptr<Display> sdl = OpenSdlDisplay())
        return sdl;
    return Headless(sdlAsked ? "KIT_DISPLAY=sdl but no display can be reached"
                             : "no display can be reached");
}

} // namespace

Display& Display::Get()
{
    // Never destroyed: window threads may still present while the process
    // exits.
    static Display* const display = Open().release();
    return *display;
}

} // namespace kit
