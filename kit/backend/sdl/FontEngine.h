// Text for both backends: one sans font (DejaVu Sans when fontconfig finds
// it), rendered by SDL2_ttf into antialiased coverage masks. Sizes are in
// pixels. Thread-safe; masks of recent strings are cached.
//
// When no font can be loaded, a note goes to standard error once, text draws
// nothing and widths are estimated, so that layouts stay sane.
#ifndef KIT_BACKEND_SDL_FONT_ENGINE_H
#define KIT_BACKEND_SDL_FONT_ENGINE_H

#include <SupportDefs.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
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

class FontEngine {
public:
    static FontEngine& Get();

    // The largest size whose line height fits a 14-pixel label.
    float DefaultSize();
    float StringWidth(const std::string& text, float size);
    FontMetrics Metrics(float size);
    std::shared_ptr<const TextMask> Render(const std::string& text, float size);

    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

private:
    FontEngine();
    ~FontEngine();

    struct Face;
    Face* FaceFor(float size);
    std::shared_ptr<const TextMask> Rasterize(Face* face, const std::string& text);

    std::mutex fMutex;
    std::string fPath;
    bool fReady = false;
    float fDefaultSize = 0;
    std::map<int32, std::unique_ptr<Face>> fFaces;
    std::unordered_map<std::string, std::shared_ptr<const TextMask>> fMasks;
};

} // namespace kit

#endif
