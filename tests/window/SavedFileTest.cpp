// Where and how the viewer saves a window's data: names safe for any id,
// the documents folder or the home directory, and no file ever replaced.
#include "SavedFile.h"
#include "ReadFile.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// The tests change HOME, XDG_DOCUMENTS_DIR and TZ; later tests get them back.
class SavedFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Copied into strings at once, since a later setenv may invalidate the pointer getenv
        // returned.
        for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "TZ"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name,
                               value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override
    {
        // A variable that was unset is removed again, not set to an empty string, which getenv
        // would report differently.
        for (const auto& [name, value] : saved) {
            if (value.has_value())
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        // Makes the C library take up the restored TZ; otherwise later tests could still format in
        // UTC.
        tzset();
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(SavedFileTest, AnyIdMakesAPlainFileName)
{
    // Replacement goes byte by byte: each accented letter takes two bytes in UTF-8, so "à" and the
    // space after it give three underscores. A dot or dash is replaced in first place, where it
    // would hide the file or read as an option; the second dot of ".." stays.
    const std::pair<std::string, std::string> cases[] = {
        {"cpu", "cpu"},
        {"build/42", "build_42"},
        {"..", "_."},
        {"-rf", "_rf"},
        {"", "window"},
        {"d\xc3\xa9j\xc3\xa0 vu", "d__j___vu"},
        {std::string(100, 'x'), std::string(64, 'x')},
    };
    for (const auto& [id, safe] : cases)
        EXPECT_EQ(SavedFile::SafeName(id), safe) << id;

    // localtime_r need not read TZ again: tzset makes it.
    setenv("TZ", "UTC", 1);
    tzset();
    // 1766395845 is 09:30:45 UTC on 22 December 2025; the id passes through the same replacement,
    // so "a b" becomes "a_b".
    EXPECT_EQ(SavedFile::FileName("a b", 1766395845, "csv"), "zentrel-a_b-20251222-093045.csv");
}

TEST_F(SavedFileTest, GoesToTheDocumentsFolderElseHome)
{
    TemporaryDirectory documents("zentrel-documents");
    TemporaryDirectory home("zentrel-home");
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", documents.Path().c_str(), 1);
    EXPECT_EQ(SavedFile::Folder(), documents.Path());
    // The variable is set but names no existing directory, which must count the same as unset.
    setenv("XDG_DOCUMENTS_DIR", (documents.Path() + "/missing").c_str(), 1);
    EXPECT_EQ(SavedFile::Folder(), home.Path());
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(SavedFile::Folder(), home.Path());
}

TEST_F(SavedFileTest, ASecondSaveNeverReplacesTheFirst)
{
    TemporaryDirectory documents("zentrel-documents");
    setenv("XDG_DOCUMENTS_DIR", documents.Path().c_str(), 1);
    std::string error;
    // Both saves usually fall within one second and so would get the same timestamped name; the
    // second has to find another.
    const std::string first = SavedFile::Save("w", "csv", "one\n", &error);
    const std::string second = SavedFile::Save("w", "csv", "two\n", &error);
    ASSERT_FALSE(first.empty()) << error;
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadFile(first), "one\n");
    EXPECT_EQ(ReadFile(second), "two\n");

    // HOME must be unusable too, or the save would fall back to it and succeed. Failure shows as
    // an empty path with the reason in `error`.
    setenv("XDG_DOCUMENTS_DIR", "/nonexistent", 1);
    setenv("HOME", "/nonexistent", 1);
    EXPECT_TRUE(SavedFile::Save("w", "csv", "three\n", &error).empty());
    EXPECT_FALSE(error.empty());
}

} // namespace
