/*
 * Opens the process's one display on the first Get() and gives it a scale. Open chooses the
 * backend from KIT_DISPLAY, falling back to a headless one when SDL yields none. AskedScale then
 * reads KIT_SCALE, and the desktop's scale fills in when it names none.
 */
#include "kit/backend/Display.h"

#include "kit/backend/headless/HeadlessDisplay.h"
#include "kit/backend/sdl/SdlDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace kit {

namespace {

// A null `why` means headless was asked for, so no note is printed.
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
    // An unknown value only earns this note and is then treated as unset; an empty one is silently
    // unset. Asking for sdl changes the wording of the fallback note, not the order of tries.
    if (choice != nullptr && *choice != '\0' && !sdlAsked)
        std::fprintf(stderr, "kit: KIT_DISPLAY=%s is neither sdl nor headless\n", choice);
    if (std::unique_ptr<Display> sdl = OpenSdlDisplay())
        return sdl;
    return Headless(sdlAsked ? "KIT_DISPLAY=sdl but no display can be reached"
                             : "no display can be reached");
}

// The scale KIT_SCALE names; none when it is not set, or (with a note on
// standard error) names none.
std::optional<PixelScale> AskedScale()
{
    const char* asked = std::getenv("KIT_SCALE");
    if (asked == nullptr || *asked == '\0')
        return std::nullopt;
    // "2.0" gives scale 2, while "1.25" is noted and gives none.
    std::optional<PixelScale> scale = PixelScale::Parse(asked);
    if (!scale)
        std::fprintf(stderr, "kit: KIT_SCALE=%s is not 1, 1.5, 2 or 3; ignored\n", asked);
    return scale;
}

} // namespace

Display& Display::Get()
{
    // Never destroyed: window threads may still present while the process
    // exits.
    static Display* const display = [] {
        Display* opened = Open().release();
        const std::optional<PixelScale> asked = AskedScale();
        // The scale is set before the static is ready, so no caller of Get() sees the display
        // without it.
        opened->SetScale(asked ? *asked : opened->DesktopScale());
        return opened;
    }();
    return *display;
}

} // namespace kit
