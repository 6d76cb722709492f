// The fields of a 'stat' message that the viewer reads as the window's id
// and settings ("id", "pulse_rate", "window_position"), so that no probe may
// be named like them.
#ifndef ZENTREL_TOOLS_RESERVED_FIELDS_H
#define ZENTREL_TOOLS_RESERVED_FIELDS_H

#include <string_view>

bool IsReservedField(std::string_view name);

#endif
