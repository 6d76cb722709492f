// The fuzz target's inputs: every seed is a valid message or frame, and every
// input that once crashed the decoder (fuzz/regressions/unflatten/, created
// with the first such input) is now simply decoded or refused.
#include <Message.h>

#include "ReadFile.h"
#include "kit/private/message/FlatFrameReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using kit::FlatFrameReader;

namespace {

namespace fs = std::filesystem;

// Runs the stored fuzz files through the same two entry points, BMessage::Unflatten and
// FlatFrameReader. Seeds must decode completely, while regression inputs may be refused but must
// not crash. FilesIn supplies the paths for both tests.
const fs::path kFuzzDir = fs::path(ZENTREL_SOURCE_DIR) / "fuzz";

// A missing directory gives an empty list, where directory_iterator would throw. Files whose name
// starts with a dot are skipped.
std::vector<fs::path> FilesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    if (!fs::is_directory(dir))
        return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            files.push_back(entry.path());
    }
    return files;
}

TEST(FuzzInputs, EverySeedIsAValidMessageOrFrame)
{
    std::vector<fs::path> seeds = FilesIn(kFuzzDir / "corpus" / "unflatten");
    // An empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        std::string bytes = ReadFile(seed);
        BMessage message;
        // The extension picks the decoder: .msg files hold a bare message, the others exactly one
        // frame with nothing after it.
        if (seed.extension() == ".msg") {
            EXPECT_EQ(message.Unflatten(bytes.data(), ssize_t(bytes.size())), B_OK) << seed;
            continue;
        }
        FlatFrameReader reader;
        reader.Feed(bytes.data(), bytes.size());
        EXPECT_EQ(reader.Next(&message), B_OK) << seed;
        EXPECT_EQ(reader.Buffered(), 0u) << seed;
    }
}

TEST(FuzzInputs, InputsThatOnceCrashedAreHandled)
{
    for (const fs::path& input : FilesIn(kFuzzDir / "regressions" / "unflatten")) {
        std::string bytes = ReadFile(input);
        BMessage message;
        status_t status = message.Unflatten(bytes.data(), ssize_t(bytes.size()));
        EXPECT_TRUE(status == B_OK || status == B_BAD_DATA) << input;
        FlatFrameReader reader;
        reader.Feed(bytes.data(), bytes.size());
        // Stops at the first status that is not B_OK, be it a refusal or a lack of bytes. Which
        // one does not matter here; getting to the end does.
        while (reader.Next(&message) == B_OK) {
        }
    }
}

} // namespace
