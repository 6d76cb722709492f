// Text through SDL2_ttf: one sans font (DejaVu Sans when fontconfig finds
// it), rendered into antialiased coverage masks. Widths and masks are cached
// per size and text behind a reader-writer lock, so that many window threads
// draw known strings at once; only a string not seen before waits for the
// one lock around the font library, which is not thread-safe.
//
// When no font can be loaded, a note goes to standard error once, text draws
// nothing and widths are estimated, so that layouts stay sane.
#ifndef KIT_BACKEND_SDL_SDL_TEXT_ENGINE_H
#define KIT_BACKEND_SDL_SDL_TEXT_ENGINE_H

#include "kit/backend/TextEngine.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace kit {

class SdlTextEngine : public TextEngine {
public:
    SdlTextEngine();
    ~SdlTextEngine() override;
    SdlTextEngine(const SdlTextEngine&) = delete;
    SdlTextEngine& operator=(const SdlTextEngine&) = delete;

    float DefaultSize() override;
    float StringWidth(const std::string& text, float size) override;
    FontMetrics Metrics(float size) override;
    std::shared_ptr<const TextMask> Render(const std::string& text, float size) override;

private:
    struct Face;
    struct Entry {
        float width = -1; // not measured yet
        std::shared_ptr<const TextMask> mask;
        bool rendered = false;
    };

    // With fFontMutex held.
    Face* FaceFor(int32 pixels);
    float MeasureLocked(const std::string& text, int32 pixels);
    std::shared_ptr<const TextMask> RasterizeLocked(const std::string& text, int32 pixels);

    bool Lookup(const std::string& key, Entry* entry) const;
    void Store(const std::string& key, const Entry& entry);

    std::mutex fFontMutex; // the font library and fFaces
    std::string fPath;
    bool fReady = false;
    std::map<int32, std::unique_ptr<Face>> fFaces;
    std::once_flag fDefaultOnce;
    float fDefaultSize = 11;

    mutable std::shared_mutex fCacheMutex; // fEntries and fMetrics
    std::unordered_map<std::string, Entry> fEntries;
    std::map<int32, FontMetrics> fMetrics;
};

} // namespace kit

#endif
