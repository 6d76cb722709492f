// Kit-private message codes and window feels of the interface kit.
#ifndef KIT_PRIVATE_INTERFACE_WINDOW_CODES_H
#define KIT_PRIVATE_INTERFACE_WINDOW_CODES_H

#include <InterfaceDefs.h>

namespace kit {

enum : uint32 {
    kMsgWakeUp = '_KWK',       // wakes a window's loop for pending work
    kMsgOutsideClick = '_KOC', // a press outside an open pop-up menu
    kMsgMenuChosen = '_KMC',   // to a menu field: "index" (int32) was chosen
    kMsgMenuClosed = '_KMX',   // to a menu field: its pop-up closed
};

// The feel of the kit's pop-up menu windows: borderless, above everything,
// closed by a click outside.
inline constexpr window_feel kMenuWindowFeel = static_cast<window_feel>(1024);

} // namespace kit

#endif
