/*
 * Measures and draws text from its character count and pixel size alone, with no font. StringWidth
 * and Render multiply the same count by the same Advance, so a mask is exactly as wide as the
 * measured text. The methods keep no state and need no lock.
 */
#include "kit/backend/headless/FixedTextEngine.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

bool StartsCharacter(char byte)
{
    // UTF-8 continuation bytes have the top bits 10, so a two-byte letter counts once.
    return (static_cast<unsigned char>(byte) & 0xc0) != 0x80;
}

} // namespace

int32 FixedTextEngine::CountCharacters(const std::string& text)
{
    int32 count = 0;
    for (char byte : text)
        count += StartsCharacter(byte) ? 1 : 0;
    return count;
}

int32 FixedTextEngine::Advance(float size)
{
    // At least 2, because Render leaves the last column of each cell blank.
    return std::max<int32>(2, int32(std::lround(0.6 * PixelSize(size))));
}

float FixedTextEngine::StringWidth(const std::string& text, float size)
{
    return float(CountCharacters(text) * Advance(size));
}

FontMetrics FixedTextEngine::Metrics(float size)
{
    int32 pixels = PixelSize(size);
    int32 ascent = int32(std::lround(0.8 * pixels));
    int32 descent = pixels - ascent + 1;
    // Size 11 gives ascent 9, descent 3 and line skip 13.
    return {ascent, descent, pixels + 2};
}

std::shared_ptr<const TextMask> FixedTextEngine::Render(const std::string& text, float size)
{
    if (text.empty())
        return nullptr;
    const int32 advance = Advance(size);
    auto mask = std::make_shared<TextMask>();
    mask->ascent = Metrics(size).ascent;
    mask->width = CountCharacters(text) * advance;
    mask->height = mask->ascent;
    mask->coverage.assign(size_t(mask->width) * size_t(mask->height), 0);
    // A block per visible character, leaving a gap after it and a few rows
    // free above, like lower-case letters.
    int32 column = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (!StartsCharacter(text[i]))
            continue;
        // A space draws nothing but still moves the column on.
        if (text[i] != ' ')
            for (int32 y = mask->height / 3; y < mask->height; y++)
                for (int32 x = 0; x < advance - 1; x++)
                    mask->coverage[size_t(y) * size_t(mask->width) + size_t(column + x)] = 255;
        column += advance;
    }
    return mask;
}

} // namespace kit
