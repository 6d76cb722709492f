/*
 * Looks up the program's resource record and answers for its absence, with Get as the one place
 * that decides whether it counts.
 */
#include "kit/private/resources/AppResourceAccess.h"

extern "C" const app_resources kit_app_resources __attribute__((weak));

namespace kit {

const app_resources* AppResourceAccess::Get()
{
    // An undefined weak symbol has address zero, so this pointer is null when the program defines
    // no record.
    const app_resources* resources = &kit_app_resources;
    if (resources == nullptr || resources->signature == nullptr)
        return nullptr;
    return resources;
}

uint32 AppResourceAccess::LaunchFlags()
{
    const app_resources* resources = Get();
    return resources == nullptr ? B_MULTIPLE_LAUNCH : resources->launch_flags;
}

const uint8* AppResourceAccess::Icon(icon_size size)
{
    const app_resources* resources = Get();
    if (resources == nullptr)
        return nullptr;
    switch (size) {
    case B_MINI_ICON:
        return resources->mini_icon;
    case B_LARGE_ICON:
        return resources->large_icon;
    }
    // Reached for a size that is neither of the two cases.
    return nullptr;
}

} // namespace kit
