#include "kit/backend/sdl/SdlDisplay.h"

namespace kit {

std::unique_ptr<Display> OpenSdlDisplay()
{
    return nullptr;
}

} // namespace kit
