// The X server's resource database (what `xrdb` loads, such as Xft.dpi), read
// once on an X connection of its own.
#ifndef KIT_BACKEND_SDL_X11_RESOURCES_H
#define KIT_BACKEND_SDL_X11_RESOURCES_H

#include <optional>
#include <string>

namespace kit {

class X11Resources {
public:
    // The value of a resource ("Xft.dpi", class "Xft.Dpi"); none when there
    // is no X display, no database or no such resource.
    static std::optional<std::string> Value(const char* name, const char* className);
};

} // namespace kit

#endif
