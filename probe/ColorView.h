// ColorView: a probe's colour swatch. Its view colour is the probe's
// colour; it strokes a one-pixel outline around itself in its high colour.
#ifndef ZENTREL_COLOR_VIEW_H
#define ZENTREL_COLOR_VIEW_H

#include <View.h>

class ColorView : public BView {
public:
    ColorView(BRect frame, const char* name);
    ~ColorView() override;

    void Draw(BRect updateRect) override;
};

#endif
