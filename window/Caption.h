// Caption: a statistics window's id at the top left of its trace area, in
// the rows' font on a light band as wide as the text. The band is at most
// half the trace area wide (a longer id ends with "…"), so it never covers
// the newest samples at the right. It is drawn over the traces after every
// copy of the trace bitmap, so a saved picture shows it too.
#ifndef ZENTREL_CAPTION_H
#define ZENTREL_CAPTION_H

#include <GraphicsDefs.h>
#include <Rect.h>

#include <string>

class BView;

class Caption {
public:
    // The top of a window in which its caption lies.
    static constexpr float kStripHeight = 24;
    static constexpr rgb_color kBandColor = {226, 232, 240, 255};

    explicit Caption(std::string text = "");

    void SetText(const std::string& text);
    const std::string& Text() const { return full_text; }
    // Draws the band into `view` inside the top left of `area` (the trace
    // area with its frame, in `view`'s coordinates).
    void Draw(BView* view, BRect area);
    // The band as last drawn; invalid before the first Draw.
    BRect Band() const { return band; }
    // The text as last drawn, shortened to fit.
    const std::string& Shown() const { return shown; }

private:
    std::string full_text;
    std::string shown;
    float shown_for = -1; // the widest band shown was fitted to
    BRect band;
};

#endif
