// Constants of windows and views: looks, feels, window flags, view flags,
// resizing modes, borders, alignment, menu layout and screens.
#ifndef KIT_INTERFACE_DEFS_H
#define KIT_INTERFACE_DEFS_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

enum window_look : int32 {
    B_BORDERED_WINDOW_LOOK = 20,
    B_NO_BORDER_WINDOW_LOOK = 19,
    B_TITLED_WINDOW_LOOK = 1,
    B_DOCUMENT_WINDOW_LOOK = 11,
    B_MODAL_WINDOW_LOOK = 3, // a frame without a title tab
    B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel : int32 {
    B_NORMAL_WINDOW_FEEL = 0,
    B_MODAL_SUBSET_WINDOW_FEEL = 2,
    B_MODAL_APP_WINDOW_FEEL = 1,
    B_MODAL_ALL_WINDOW_FEEL = 3,
    B_FLOATING_SUBSET_WINDOW_FEEL = 5,
    B_FLOATING_APP_WINDOW_FEEL = 4,
    B_FLOATING_ALL_WINDOW_FEEL = 6, // above the windows of all applications
};

// Window flags.
enum : uint32 {
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_H_RESIZABLE = 0x00000004,
    B_NOT_V_RESIZABLE = 0x00000008,
    B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_AVOID_FRONT = 0x00000080,
    B_NO_WORKSPACE_ACTIVATION = 0x00000100,
    B_OUTLINE_RESIZE = 0x00001000,
    B_AVOID_FOCUS = 0x00002000,
    B_NOT_MINIMIZABLE = 0x00004000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};

// Workspaces.
enum : uint32 {
    B_CURRENT_WORKSPACE = 0,
    B_ALL_WORKSPACES = 0xffffffff,
};

// View flags.
enum : uint32 {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000,
    B_WILL_DRAW = 0x20000000, // Draw() is called in the update pass
    B_PULSE_NEEDED = 0x10000000,
    B_NAVIGABLE_JUMP = 0x08000000,
    B_FRAME_EVENTS = 0x04000000, // FrameMoved() and FrameResized() are called
    B_NAVIGABLE = 0x02000000,
    B_SUBPIXEL_PRECISE = 0x01000000,
};

// Resizing modes: what each edge of a view follows when its parent is
// resized. Four nibbles, from the high one: the top, left, bottom and right
// edge, each following its parent's top (1), left (2), bottom (3), right (4)
// edge or centre (5); 0 keeps the edge where it is (as top or left).
enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_TOP = 0x1010,
    B_FOLLOW_BOTTOM = 0x3030,
    B_FOLLOW_TOP_BOTTOM = 0x1030,
    B_FOLLOW_V_CENTER = 0x5050,
    B_FOLLOW_LEFT = 0x0202,
    B_FOLLOW_RIGHT = 0x0404,
    B_FOLLOW_LEFT_RIGHT = 0x0204,
    B_FOLLOW_H_CENTER = 0x0505,
    B_FOLLOW_ALL_SIDES = 0x1234,
    B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
};

// Transit codes of MouseMoved.
enum : uint32 {
    B_ENTERED_VIEW = 0,
    B_INSIDE_VIEW = 1,
    B_EXITED_VIEW = 2,
    B_OUTSIDE_VIEW = 3,
};

enum border_style {
    B_PLAIN_BORDER = 0, // a one-pixel dark line
    B_FANCY_BORDER = 1, // a bevelled frame
    B_NO_BORDER = 2,
};

enum alignment {
    B_ALIGN_LEFT = 0,
    B_ALIGN_RIGHT = 1,
    B_ALIGN_CENTER = 2,
};

enum menu_layout {
    B_ITEMS_IN_ROW = 0,
    B_ITEMS_IN_COLUMN = 1,
    B_ITEMS_IN_MATRIX = 2,
};

struct screen_id {
    int32 id;
};

inline constexpr screen_id B_MAIN_SCREEN_ID = {0};

// Keyboard modifiers, as given to a menu item with its shortcut.
enum : uint32 {
    B_SHIFT_KEY = 0x00000001,
    B_COMMAND_KEY = 0x00000002,
    B_CONTROL_KEY = 0x00000004,
    B_OPTION_KEY = 0x00000040,
};

#endif
