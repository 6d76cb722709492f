/*
 * Looks up one resource per call: it opens a connection, parses the server's resource string into
 * a temporary database, queries it and tears both down.
 */
#include "kit/backend/sdl/X11Resources.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace kit {

std::optional<std::string> X11Resources::Value(const char* name, const char* className)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return std::nullopt;
    std::optional<std::string> found;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value = {};
            // The value points into the database, so it is copied before XrmDestroyDatabase frees
            // it.
            if (XrmGetResource(database, name, className, &type, &value) && value.addr != nullptr)
                found = std::string(value.addr);
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return found;
}

} // namespace kit
