// ReadoutView: the content of the hover readout: the window's id, then one
// line per shown probe with its colour swatch, name and value.
#ifndef ZENTREL_READOUT_VIEW_H
#define ZENTREL_READOUT_VIEW_H

#include <GraphicsDefs.h>
#include <View.h>

#include <string>
#include <vector>

class ReadoutView : public BView {
public:
    struct Line {
        rgb_color color;
        std::string text;
    };

    explicit ReadoutView(BRect frame);

    void Draw(BRect updateRect) override;

    // Sets the text; the size (width and height as right - left and bottom
    // - top) the view needs to show it.
    BPoint SetLines(const std::string& title, std::vector<Line> lines);

private:
    float LineHeight() const;

    std::string shown_title;
    std::vector<Line> shown_lines;
};

#endif
