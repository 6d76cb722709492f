/*
 * Measures and rasterizes text with a single font file, remembering results so that repeated
 * strings need no font work. Two locks divide the state: fFontMutex guards the faces and the
 * SDL_ttf calls made on them, and fCacheMutex guards fEntries and fMetrics, shared for reading and
 * exclusive for writing. A request looks in the cache, does the font work under fFontMutex on a
 * miss, then stores the result. Neither lock is held while the other is taken, so cached strings
 * stay readable during a slow rasterization. Two threads that miss the same key may both do the
 * work, and the later store replaces the earlier.
 */
#include "kit/backend/sdl/SdlTextEngine.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace kit {

namespace {

constexpr int32 kLabelHeight = 14;
constexpr size_t kMaxCachedEntries = 4096;

std::string FindFontFile()
{
    std::string path;
    if (!FcInit())
        return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    // Only the path is kept; fontconfig's configuration is not needed again.
    FcFini();
    return path;
}

std::string KeyFor(const std::string& text, int32 pixels)
{
    // The number holds no newline, so the first one always ends the size: "Hi" at 12 pixels
    // becomes "12\nHi", and no other pair of size and text yields that key.
    return std::to_string(pixels) + '\n' + text;
}

} // namespace

struct SdlTextEngine::Face {
    TTF_Font* font = nullptr;
    ~Face()
    {
        if (font != nullptr)
            TTF_CloseFont(font);
    }
};

SdlTextEngine::SdlTextEngine()
{
    fPath = FindFontFile();
    fReady = !fPath.empty() && TTF_Init() == 0;
    if (!fReady)
        std::fprintf(stderr, "kit: no font could be loaded; text will not be drawn\n");
}

SdlTextEngine::~SdlTextEngine()
{
    // Each Face closes its font through SDL_ttf, which must still be initialised then.
    fFaces.clear();
    if (fReady)
        TTF_Quit();
}

// The caller must hold fFontMutex, since this may add to fFaces or clear fReady. The pointer stays
// valid until the destructor, as faces are not removed earlier.
SdlTextEngine::Face* SdlTextEngine::FaceFor(int32 pixels)
{
    if (!fReady)
        return nullptr;
    auto found = fFaces.find(pixels);
    if (found != fFaces.end())
        return found->second.get();
    auto face = std::make_unique<Face>();
    face->font = TTF_OpenFont(fPath.c_str(), pixels);
    if (face->font == nullptr) {
        std::fprintf(stderr, "kit: cannot open font %s: %s\n", fPath.c_str(), TTF_GetError());
        fReady = false;
        return nullptr;
    }
    TTF_SetFontHinting(face->font, TTF_HINTING_LIGHT);
    return fFaces.emplace(pixels, std::move(face)).first->second.get();
}

float SdlTextEngine::DefaultSize()
{
    // The search runs once, and concurrent first callers wait for it. If no size from 13 down to 8
    // fits, fDefaultSize keeps the value it had.
    std::call_once(fDefaultOnce, [this] {
        std::lock_guard<std::mutex> lock(fFontMutex);
        for (int32 size = 13; size >= 8; size--) {
            Face* face = FaceFor(size);
            if (face != nullptr && TTF_FontHeight(face->font) <= kLabelHeight) {
                fDefaultSize = float(size);
                break;
            }
        }
    });
    return fDefaultSize;
}

// Copies the entry out, so the caller can use and complete it after the lock is released. On a
// miss `entry` is left untouched.
bool SdlTextEngine::Lookup(const std::string& key, Entry* entry) const
{
    std::shared_lock<std::shared_mutex> lock(fCacheMutex);
    auto found = fEntries.find(key);
    if (found == fEntries.end())
        return false;
    *entry = found->second;
    return true;
}

void SdlTextEngine::Store(const std::string& key, const Entry& entry)
{
    std::unique_lock<std::shared_mutex> lock(fCacheMutex);
    // Only a new key can trigger the clearing; completing an entry that is already cached does not
    // make the map grow.
    if (fEntries.size() >= kMaxCachedEntries && fEntries.find(key) == fEntries.end())
        fEntries.clear();
    fEntries[key] = entry;
}

float SdlTextEngine::MeasureLocked(const std::string& text, int32 pixels)
{
    Face* face = FaceFor(pixels);
    int width = 0;
    // Without a usable face the width is guessed from the byte count, so a two-byte UTF-8
    // character counts twice: "é" at 10 pixels gives 12.
    if (face == nullptr || TTF_SizeUTF8(face->font, text.c_str(), &width, nullptr) != 0)
        return float(text.size()) * float(pixels) * 0.6f;
    return float(width);
}

float SdlTextEngine::StringWidth(const std::string& text, float size)
{
    if (text.empty())
        return 0;
    const int32 pixels = PixelSize(size);
    const std::string key = KeyFor(text, pixels);
    Entry entry;
    // A negative width marks an entry that has not been measured.
    if (Lookup(key, &entry) && entry.width >= 0)
        return entry.width;
    {
        std::lock_guard<std::mutex> lock(fFontMutex);
        entry.width = MeasureLocked(text, pixels);
    }
    Store(key, entry);
    return entry.width;
}

FontMetrics SdlTextEngine::Metrics(float size)
{
    const int32 pixels = PixelSize(size);
    {
        std::shared_lock<std::shared_mutex> lock(fCacheMutex);
        auto found = fMetrics.find(pixels);
        if (found != fMetrics.end())
            return found->second;
    }
    // Estimates used when there is no face; integer division rounds down, so 11 pixels give ascent
    // 8, descent 2 and line skip 13.
    FontMetrics metrics{pixels * 4 / 5, pixels / 5, pixels + 2};
    {
        std::lock_guard<std::mutex> lock(fFontMutex);
        if (Face* face = FaceFor(pixels))
            metrics = {TTF_FontAscent(face->font), -TTF_FontDescent(face->font),
                       TTF_FontLineSkip(face->font)};
    }
    std::unique_lock<std::shared_mutex> lock(fCacheMutex);
    fMetrics[pixels] = metrics;
    return metrics;
}

std::shared_ptr<const TextMask> SdlTextEngine::Render(const std::string& text, float size)
{
    if (text.empty())
        return nullptr;
    const int32 pixels = PixelSize(size);
    const std::string key = KeyFor(text, pixels);
    Entry entry;
    // The flag is tested rather than the mask, because a failed rendering is cached as a null mask
    // and should not be tried again.
    if (Lookup(key, &entry) && entry.rendered)
        return entry.mask;
    {
        std::lock_guard<std::mutex> lock(fFontMutex);
        entry.mask = RasterizeLocked(text, pixels);
        // Measured while the font lock is held anyway, so a later StringWidth for this text is
        // answered from the cache.
        if (entry.width < 0)
            entry.width = MeasureLocked(text, pixels);
    }
    entry.rendered = true;
    Store(key, entry);
    return entry.mask;
}

std::shared_ptr<const TextMask> SdlTextEngine::RasterizeLocked(const std::string& text,
                                                               int32 pixels)
{
    Face* face = FaceFor(pixels);
    if (face == nullptr)
        return nullptr;
    SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(face->font, text.c_str(), white);
    if (rendered == nullptr)
        return nullptr;
    // The conversion fixes the layout at 32 bits with alpha in the top byte, which the shift by 24
    // below depends on. Alpha carries the glyph coverage; the white colour is dropped.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (argb == nullptr)
        return nullptr;
    auto mask = std::make_shared<TextMask>();
    mask->width = argb->w;
    mask->height = argb->h;
    mask->ascent = TTF_FontAscent(face->font);
    mask->coverage.resize(size_t(argb->w) * size_t(argb->h));
    SDL_LockSurface(argb);
    for (int32 y = 0; y < argb->h; y++) {
        const uint32* row = reinterpret_cast<const uint32*>(
            static_cast<const uint8*>(argb->pixels) + ptrdiff_t(y) * argb->pitch);
        for (int32 x = 0; x < argb->w; x++)
            mask->coverage[size_t(y) * argb->w + x] = uint8(row[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return mask;
}

} // namespace kit
