// The kit's reading of the program's resources (AppResources.h), through a
// weak reference, so that a program that defines none still links and runs.
#ifndef KIT_PRIVATE_RESOURCES_APP_RESOURCE_ACCESS_H
#define KIT_PRIVATE_RESOURCES_APP_RESOURCE_ACCESS_H

#include <AppResources.h>

namespace kit {

class AppResourceAccess {
public:
    // The program's resources, or null when it has none (or no signature).
    static const app_resources* Get();
    // B_MULTIPLE_LAUNCH without resources.
    static uint32 LaunchFlags();
    // The B_CMAP8 icon of `size` (B_MINI_ICON or B_LARGE_ICON) rows of
    // `size` indices each, or null when there is none.
    static const uint8* Icon(icon_size size);
};

} // namespace kit

#endif
