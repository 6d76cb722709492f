/*
 * Finds one font file through fontconfig, then measures and rasterizes text with it, opening an
 * SDL_ttf face per pixel size on demand and keeping it for the engine's lifetime. The public text
 * calls all take fMutex, while FaceFor and Rasterize take no lock and rely on their caller holding
 * it. Render turns a string into a mask and caches it by pixel size and text. Once fReady is
 * false, FaceFor returns null for every size, even one opened before, so measurements fall back to
 * estimates.
 */
#include "kit/backend/sdl/FontEngine.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>

namespace kit {

namespace {

constexpr int32 kLabelHeight = 14;
constexpr size_t kMaxCachedMasks = 1024;

std::string FindFontFile()
{
    std::string path;
    if (!FcInit())
        return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig answers with the closest installed font, so the file may belong to another family
    // than the one asked for.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    // The returned string belongs to `match`, so it is copied into `path` before the pattern is
    // destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    // Only the path is kept; fontconfig's configuration is not needed again.
    FcFini();
    return path;
}

int32 PixelSize(float size)
{
    // Rounds to the nearest whole pixel, never below 1: 12.5 gives 13 and 0.4 gives 1.
    return size < 1 ? 1 : int32(std::lround(size));
}

} // namespace

struct FontEngine::Face {
    TTF_Font* font = nullptr;
    int32 size = 0;
    ~Face()
    {
        if (font != nullptr)
            TTF_CloseFont(font);
    }
};

FontEngine& FontEngine::Get()
{
    static FontEngine engine;
    return engine;
}

FontEngine::FontEngine()
{
    fPath = FindFontFile();
    fReady = !fPath.empty() && TTF_Init() == 0;
    if (!fReady)
        std::fprintf(stderr, "kit: no font could be loaded; text will not be drawn\n");
}

FontEngine::~FontEngine()
{
    // Closing a face calls into SDL_ttf, so the faces must go before TTF_Quit.
    fFaces.clear();
    if (fReady)
        TTF_Quit();
}

FontEngine::Face* FontEngine::FaceFor(float size)
{
    if (!fReady)
        return nullptr;
    int32 pixels = PixelSize(size);
    auto found = fFaces.find(pixels);
    if (found != fFaces.end())
        return found->second.get();
    auto face = std::make_unique<Face>();
    face->size = pixels;
    face->font = TTF_OpenFont(fPath.c_str(), pixels);
    if (face->font == nullptr) {
        std::fprintf(stderr, "kit: cannot open font %s: %s\n", fPath.c_str(), TTF_GetError());
        // One size that fails to open turns the engine off for all sizes, which also keeps the
        // message from repeating.
        fReady = false;
        return nullptr;
    }
    TTF_SetFontHinting(face->font, TTF_HINTING_LIGHT);
    return fFaces.emplace(pixels, std::move(face)).first->second.get();
}

float FontEngine::DefaultSize()
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fDefaultSize > 0)
        return fDefaultSize;
    fDefaultSize = 11;
    // Tries sizes from large to small and stops at the first that fits; if none does, or there is
    // no font, the 11 set above stays.
    for (int32 size = 13; size >= 8; size--) {
        Face* face = FaceFor(float(size));
        if (face != nullptr && TTF_FontHeight(face->font) <= kLabelHeight) {
            fDefaultSize = float(size);
            break;
        }
    }
    return fDefaultSize;
}

float FontEngine::StringWidth(const std::string& text, float size)
{
    if (text.empty())
        return 0;
    std::lock_guard<std::mutex> lock(fMutex);
    Face* face = FaceFor(size);
    int width = 0;
    // The estimate counts bytes, not characters: "Hello" at size 10 gives 5 * 10 * 0.6 = 30.
    if (face == nullptr || TTF_SizeUTF8(face->font, text.c_str(), &width, nullptr) != 0)
        return float(text.size()) * size * 0.6f;
    return float(width);
}

FontMetrics FontEngine::Metrics(float size)
{
    std::lock_guard<std::mutex> lock(fMutex);
    Face* face = FaceFor(size);
    if (face == nullptr) {
        int32 pixels = PixelSize(size);
        return {pixels * 4 / 5, pixels / 5, pixels + 2};
    }
    // SDL_ttf reports the descent as a negative offset from the baseline; it is negated to give a
    // distance.
    return {TTF_FontAscent(face->font), -TTF_FontDescent(face->font), TTF_FontLineSkip(face->font)};
}

std::shared_ptr<const TextMask> FontEngine::Render(const std::string& text, float size)
{
    std::lock_guard<std::mutex> lock(fMutex);
    Face* face = FaceFor(size);
    if (face == nullptr || text.empty())
        return nullptr;
    std::string key = std::to_string(face->size) + '\n' + text;
    auto found = fMasks.find(key);
    if (found != fMasks.end())
        return found->second;
    std::shared_ptr<const TextMask> mask = Rasterize(face, text);
    // A full cache is emptied as a whole. Masks still held by callers survive through their
    // shared_ptr.
    if (fMasks.size() >= kMaxCachedMasks)
        fMasks.clear();
    fMasks.emplace(key, mask);
    return mask;
}

std::shared_ptr<const TextMask> FontEngine::Rasterize(Face* face, const std::string& text)
{
    SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(face->font, text.c_str(), white);
    if (rendered == nullptr)
        return nullptr;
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
        // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond width *
        // 4.
        const uint32* row = reinterpret_cast<const uint32*>(
            static_cast<const uint8*>(argb->pixels) + y * argb->pitch);
        for (int32 x = 0; x < argb->w; x++)
            mask->coverage[size_t(y) * argb->w + x] = uint8(row[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return mask;
}

} // namespace kit
