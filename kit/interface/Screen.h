// BScreen: the main screen's frame in screen coordinates; a 1024 x 768
// screen has the frame (0, 0, 1023, 767). The coordinates are the kit's
// units: a display of 2560 x 1440 pixels drawn at scale 2 has the frame
// (0, 0, 1279, 719).
#ifndef KIT_SCREEN_H
#define KIT_SCREEN_H

#include <InterfaceDefs.h>
#include <Rect.h>

class BWindow;

class BScreen {
public:
    explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
    explicit BScreen(BWindow* window);

    // Only the main screen exists.
    bool IsValid() const;
    BRect Frame() const;
    color_space ColorSpace() const;

private:
    bool fValid;
};

#endif
