// Message codes that the kit itself sends and understands.
#ifndef KIT_APP_DEFS_H
#define KIT_APP_DEFS_H

#include <SupportDefs.h>

// Four-character codes, written as numbers so that a client's build needs
// no -Wno-multichar; each value is the code's characters, first one highest.
enum : uint32 {
    // Asks a looper to quit; QuitRequested() decides.
    B_QUIT_REQUESTED = 0x5f515251, // '_QRQ'
    // The application's loop has started.
    B_READY_TO_RUN = 0x5f525452, // '_RTR'
    B_PULSE = 0x5f50554c,        // '_PUL'
    // Mouse messages; fields "where" (point, view coordinates), "buttons"
    // (int32) and "modifiers" (int32: the B_*_KEY bits held at a press or
    // release, 0 in moves); a B_MOUSE_DOWN
    // also has "clicks" (int32: 1, or 2 for the second press of a double
    // click, ...). A B_MOUSE_MOVED whose "be:transit" (int32) is
    // B_EXITED_VIEW tells the window that the pointer has left it.
    B_MOUSE_DOWN = 0x5f4d444e,  // '_MDN'
    B_MOUSE_UP = 0x5f4d5550,    // '_MUP'
    B_MOUSE_MOVED = 0x5f4d4d56, // '_MMV'
    // The wheel turned: "where", "modifiers", and the floats
    // "be:wheel_delta_x" and "be:wheel_delta_y" in notches, positive to the
    // right and down (toward the user). It goes to the view under the
    // pointer's MessageReceived; a view that leaves it to its base class
    // passes it to its parent, with "where" in the parent's coordinates.
    B_MOUSE_WHEEL_CHANGED = 0x5f4d5743, // '_MWC'
    B_NO_REPLY = 0x5f4e5250,            // '_NRP'
};

// Mouse buttons in the "buttons" field.
enum : int32 {
    B_PRIMARY_MOUSE_BUTTON = 0x01,
    B_SECONDARY_MOUSE_BUTTON = 0x02,
    B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// Launch flags of an application's resources: how many instances of one
// signature may run at once.
enum : uint32 {
    B_SINGLE_LAUNCH = 0x0,    // one; a second launch says so and exits
    B_MULTIPLE_LAUNCH = 0x1,  // any number; only the first receives messages
    B_EXCLUSIVE_LAUNCH = 0x2, // one, like B_SINGLE_LAUNCH
    B_LAUNCH_MASK = 0x3,
};

// The variety of a version record.
enum : uint32 {
    B_APPV_DEVELOPMENT = 0,
    B_APPV_ALPHA = 1,
    B_APPV_BETA = 2,
    B_APPV_GAMMA = 3,
    B_APPV_GOLDEN_MASTER = 4,
    B_APPV_FINAL = 5,
};

struct version_info {
    uint32 major;
    uint32 middle;
    uint32 minor;
    uint32 variety;
    uint32 internal;
    char short_info[64];
    char long_info[256];
};

#endif
