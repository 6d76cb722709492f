// BStringView: one line of text in the high colour, vertically centred in
// the view and aligned left, right or centre. Keeps its own copy of the text.
// When attached, it takes its parent's view colour (and low colour), so the
// text sits on the parent's background.
#ifndef KIT_STRING_VIEW_H
#define KIT_STRING_VIEW_H

#include <View.h>

#include <string>

class BStringView : public BView {
public:
    BStringView(BRect frame, const char* name, const char* text,
                uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
    virtual ~BStringView();

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;

    // A null text is the empty text.
    void SetText(const char* text);
    const char* Text() const;
    void SetAlignment(alignment flag);
    alignment Alignment() const;

private:
    std::string fText;
    alignment fAlignment = B_ALIGN_LEFT;
};

#endif
