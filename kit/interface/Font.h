// BFont: the kit has one plain sans font (DejaVu Sans when fontconfig finds
// it); a BFont chooses its size. be_plain_font is sized to fit a 14-pixel label.
#ifndef KIT_FONT_H
#define KIT_FONT_H

#include <SupportDefs.h>

struct font_height {
    float ascent;
    float descent;
    float leading;
};

class BFont {
public:
    BFont();
    BFont(const BFont& other) = default;
    BFont& operator=(const BFont& other) = default;

    void SetSize(float size);
    float Size() const;
    // The width of the text in pixels; 0 for null or empty text.
    float StringWidth(const char* string) const;
    void GetHeight(font_height* height) const;

    bool operator==(const BFont& other) const { return fSize == other.fSize; }
    bool operator!=(const BFont& other) const { return !(*this == other); }

private:
    float fSize;
};

extern const BFont* be_plain_font;

#endif
