// The SDL2 implementation of the Display: real windows on a desktop.
#ifndef KIT_BACKEND_SDL_DISPLAY_H
#define KIT_BACKEND_SDL_DISPLAY_H

#include "kit/backend/Display.h"

#include <memory>

namespace kit {

// The SDL display, or null when no display can be reached.
std::unique_ptr<Display> OpenSdlDisplay();

} // namespace kit

#endif
