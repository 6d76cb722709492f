#include <Font.h>

#include "kit/backend/Display.h"

namespace {

// Size 0 stands for the default size, which is only known once the font is
// loaded; loading waits for the first use of text.
const BFont sPlainFont;

} // namespace

const BFont* be_plain_font = &sPlainFont;

BFont::BFont() : fSize(0) {}

void BFont::SetSize(float size)
{
    fSize = size > 0 ? size : 0;
}

float BFont::Size() const
{
    return fSize > 0 ? fSize : kit::Display::Get().Text().DefaultSize();
}

float BFont::StringWidth(const char* string) const
{
    if (string == nullptr)
        return 0;
    return kit::Display::Get().Text().StringWidth(string, Size());
}

void BFont::GetHeight(font_height* height) const
{
    if (height == nullptr)
        return;
    kit::FontMetrics metrics = kit::Display::Get().Text().Metrics(Size());
    height->ascent = float(metrics.ascent);
    height->descent = float(metrics.descent);
    height->leading = float(metrics.lineSkip - metrics.ascent - metrics.descent);
}
