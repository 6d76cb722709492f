// How the kit measures and renders text: one sans font at any pixel size.
// Each Display brings its own engine (SDL2_ttf for real windows, fixed
// metrics for the headless screen). Every call is thread-safe and cheap once
// a string has been seen: measurements and masks are cached, and the hot
// path takes no lock that one thread could hold for long.
#ifndef KIT_BACKEND_TEXT_ENGINE_H
#define KIT_BACKEND_TEXT_ENGINE_H

#include <SupportDefs.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// Coverage 0..255 per pixel, `width` bytes per row; row 0 lies `ascent`
// pixels above the baseline.
struct TextMask {
    int32 width = 0;
    int32 height = 0;
    int32 ascent = 0;
    std::vector<uint8> coverage;
};

struct FontMetrics {
    int32 ascent = 0;
    int32 descent = 0;
    int32 lineSkip = 0;
};

class TextEngine {
public:
    virtual ~TextEngine() = default;

    // The largest size whose line height fits a 14-pixel label.
    virtual float DefaultSize() = 0;
    // The advance of the text in pixels; 0 for empty text.
    virtual float StringWidth(const std::string& text, float size) = 0;
    virtual FontMetrics Metrics(float size) = 0;
    // The text's coverage mask; null when there is nothing to draw.
    virtual std::shared_ptr<const TextMask> Render(const std::string& text, float size) = 0;

protected:
    // The whole pixels a size stands for: rounded, and at least one.
    static int32 PixelSize(float size) { return size < 1 ? 1 : int32(std::lround(size)); }
};

} // namespace kit

#endif
