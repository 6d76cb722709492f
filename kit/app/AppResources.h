// An application's resources: its signature, launch flags, version record,
// file types and icons, compiled into the program image.
//
// A program defines them once, in its own resource definitions source:
//
//     extern const app_resources kit_app_resources = {...};
//
// The kit reads them (BApplication, window icons); the application's code
// never does. A program that defines none runs with defaults: multiple
// launch, no icons.
#ifndef KIT_APP_RESOURCES_H
#define KIT_APP_RESOURCES_H

#include <AppDefs.h>

// The file type of an application's program file.
#define B_APP_MIME_TYPE "application/x-vnd.kit-executable"

enum icon_size {
    B_MINI_ICON = 16,
    B_LARGE_ICON = 32,
};

struct app_resources {
    const char* signature;
    uint32 launch_flags;
    version_info version;
    const char* file_type;
    // The file types the application opens, ended by a null; null for none.
    const char* const* supported_types;
    // B_CMAP8 indices (the kit's palette, 255 transparent), row by row.
    const uint8* mini_icon;  // B_MINI_ICON x B_MINI_ICON
    const uint8* large_icon; // B_LARGE_ICON x B_LARGE_ICON
};

extern "C" const app_resources kit_app_resources;

#endif
