// BBox: a panel-grey (216, 216, 216) area with a border along its bounds:
// B_FANCY_BORDER (a raised bevel two pixels wide, light at the left and top,
// dark at the right and bottom), B_PLAIN_BORDER (one dark line) or
// B_NO_BORDER.
#ifndef KIT_BOX_H
#define KIT_BOX_H

#include <View.h>

class BBox : public BView {
public:
    BBox(BRect frame, const char* name = nullptr,
         uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
         border_style border = B_FANCY_BORDER);
    virtual ~BBox();

    void Draw(BRect updateRect) override;

    void SetBorder(border_style border);
    border_style Border() const;

private:
    border_style fBorder;
};

#endif
