// Text for the headless screen with fixed metrics, so that layouts and
// pictures do not depend on the fonts a machine has: every character is
// round(0.6 * size) pixels wide and drawn as a solid block on the baseline.
#ifndef KIT_BACKEND_HEADLESS_FIXED_TEXT_ENGINE_H
#define KIT_BACKEND_HEADLESS_FIXED_TEXT_ENGINE_H

#include "kit/backend/TextEngine.h"

namespace kit {

class FixedTextEngine : public TextEngine {
public:
    static constexpr float kDefaultSize = 11;

    float DefaultSize() override { return kDefaultSize; }
    float StringWidth(const std::string& text, float size) override;
    FontMetrics Metrics(float size) override;
    std::shared_ptr<const TextMask> Render(const std::string& text, float size) override;

    // Characters (UTF-8 code points) in the text.
    static int32 CountCharacters(const std::string& text);
    static int32 Advance(float size);
};

} // namespace kit

#endif
