// Message codes that the kit itself sends and understands.
#ifndef KIT_APP_DEFS_H
#define KIT_APP_DEFS_H

#include <SupportDefs.h>

enum : uint32 {
    B_QUIT_REQUESTED = '_QRQ', // asks a looper to quit; QuitRequested() decides
    B_READY_TO_RUN = '_RTR',   // the application's loop has started
    B_PULSE = '_PUL',
    B_MOUSE_DOWN = '_MDN',     // fields: "where" (point, view coordinates), "buttons" (int32)
    B_MOUSE_UP = '_MUP',       // fields: "where", "buttons"
    B_MOUSE_MOVED = '_MMV',    // fields: "where", "buttons"
    B_NO_REPLY = '_NRP',
};

// Mouse buttons in the "buttons" field.
enum : int32 {
    B_PRIMARY_MOUSE_BUTTON = 0x01,
    B_SECONDARY_MOUSE_BUTTON = 0x02,
    B_TERTIARY_MOUSE_BUTTON = 0x04,
};

#endif
