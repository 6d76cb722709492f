// Warming a buffer's pages ahead of its writer: what the writer wrote is
// what the buffer holds, and the buffer may move or go while it is warmed.
#include <PageWarmer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(PageWarmer, WarmedPagesHoldWhatWasWrittenAndTheBufferMayMoveOrGo)
{
    const size_t kBytes = size_t(8) << 20;
    for (int round = 0; round < 20; round++) {
        PageWarmer warmer;
        auto* bytes = static_cast<unsigned char*>(std::malloc(kBytes));
        ASSERT_NE(bytes, nullptr);
        for (size_t i = 0; i < kBytes / 2; i++)
            bytes[i] = static_cast<unsigned char>(i * 7);
        warmer.Warm(bytes, kBytes);
        for (size_t i = kBytes / 2; i < kBytes; i++)
            bytes[i] = static_cast<unsigned char>(i * 7);
        bool same = true;
        for (size_t i = 0; i < kBytes; i += 4093)
            same = same && bytes[i] == static_cast<unsigned char>(i * 7);
        EXPECT_TRUE(same) << "round " << round;
        warmer.Warm(bytes, kBytes);
        const auto held = warmer.Hold();
        if (round % 2 == 0) {
            std::free(bytes);
        } else {
            bytes = static_cast<unsigned char*>(std::realloc(bytes, 2 * kBytes));
            ASSERT_NE(bytes, nullptr);
            std::free(bytes);
        }
    }
}

} // namespace
