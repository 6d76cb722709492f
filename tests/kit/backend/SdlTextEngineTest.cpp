// The SDL2_ttf text engine: the label font, antialiased masks, and the
// cache shared by many threads at once.
#include "kit/backend/sdl/SdlTextEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using kit::SdlTextEngine;
using kit::TextMask;

TEST(SdlTextEngine, TheLabelFontFitsFourteenPixelsAndRendersAntialiased)
{
    SdlTextEngine engine;
    const float size = engine.DefaultSize();
    kit::FontMetrics metrics = engine.Metrics(size);
    EXPECT_LE(metrics.ascent + metrics.descent, 14);
    EXPECT_GE(metrics.ascent + metrics.descent, 10);
    EXPECT_EQ(engine.StringWidth("", size), 0);
    const float width = engine.StringWidth("Wq", size);
    EXPECT_GT(width, 8);
    // Doubling the text doubles the width only roughly, so 1.5 pixels are left for rounding and
    // for the spacing where q meets W.
    EXPECT_NEAR(engine.StringWidth("WqWq", size), 2 * width, 1.5);

    std::shared_ptr<const TextMask> mask = engine.Render("Wq", size);
    ASSERT_TRUE(mask);
    // Masks share the ascent of the font's metrics, so different strings of one size sit on the
    // same baseline.
    EXPECT_EQ(mask->ascent, metrics.ascent);
    EXPECT_LE(mask->width, int32(width) + 1);
    const bool partial = std::any_of(mask->coverage.begin(), mask->coverage.end(),
                                     [](uint8 c) { return c > 0 && c < 255; });
    EXPECT_TRUE(partial) << "glyph edges are blended";
    // This compares pointers: the second call must return the very same mask, not an equal one.
    EXPECT_EQ(engine.Render("Wq", size), mask) << "a string seen before comes from the cache";
    EXPECT_EQ(engine.Render("", size), nullptr);
}

TEST(SdlTextEngine, ManyThreadsRenderTheSameMasksAsOne)
{
    SdlTextEngine engine;
    const float size = engine.DefaultSize();
    std::vector<std::string> texts;
    for (int i = 0; i < 200; i++)
        texts.push_back(std::to_string(i * 37.25));
    // The expected masks come from a separate engine used by one thread, so the shared engine
    // starts the threads without these strings in its cache.
    std::vector<std::vector<uint8>> expected;
    {
        SdlTextEngine alone;
        for (const std::string& text : texts)
            expected.push_back(alone.Render(text, size)->coverage);
    }
    std::vector<std::thread> threads;
    // One slot per thread, allocated before the threads start, so counting needs no lock.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; round++)
                for (size_t i = 0; i < texts.size(); i++) {
                    // Each thread starts 25 texts after the one before, so the eight spread over
                    // all 200. Thread 3 begins at 75 and wraps to 0 when i is 125.
                    size_t k = (i + size_t(t) * 25) % texts.size();
                    std::shared_ptr<const TextMask> mask = engine.Render(texts[k], size);
                    engine.StringWidth(texts[k], size);
                    mismatches[size_t(t)] += !mask || mask->coverage != expected[k];
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int count : mismatches)
        EXPECT_EQ(count, 0);
}
