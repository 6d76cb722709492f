// The colours of the kit's own widgets, in one place: views, boxes, menu
// fields and pop-up menus take theirs from here.
#ifndef KIT_PRIVATE_INTERFACE_UI_COLORS_H
#define KIT_PRIVATE_INTERFACE_UI_COLORS_H

#include <GraphicsDefs.h>

namespace kit::ui {

constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kBlack = {0, 0, 0, 255};

constexpr rgb_color kPanelGrey = {216, 216, 216, 255};
constexpr rgb_color kSoftLight = {236, 236, 236, 255};
constexpr rgb_color kSoftShadow = {168, 168, 168, 255};
constexpr rgb_color kShadow = {120, 120, 120, 255};
constexpr rgb_color kPlainLine = {96, 96, 96, 255};

constexpr rgb_color kButtonFace = {232, 232, 232, 255};

constexpr rgb_color kMenuBackground = {240, 240, 240, 255};
constexpr rgb_color kDisabledText = {152, 152, 152, 255};
constexpr rgb_color kHighlight = {72, 112, 168, 255};

} // namespace kit::ui

#endif
