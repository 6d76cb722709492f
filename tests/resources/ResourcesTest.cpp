// Zentrel's resources as the kit reads them from the program image.
#include <AppResources.h>

#include "kit/private/resources/AppResourceAccess.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Resources, AreZentrelsAndReadByTheKit)
{
    const app_resources* resources = kit::AppResourceAccess::Get();
    ASSERT_NE(resources, nullptr);
    EXPECT_STREQ(resources->signature, "application/x-vnd.tolvek-zentrel");
    EXPECT_EQ(kit::AppResourceAccess::LaunchFlags(), uint32(B_SINGLE_LAUNCH));
    const version_info& version = resources->version;
    // One check for all three numbers: the expected version is 0.0.0.
    EXPECT_EQ(version.major + version.middle + version.minor, 0u);
    EXPECT_EQ(version.variety, uint32(B_APPV_BETA));
    EXPECT_EQ(version.internal, 1u);
    // Compares just the first seven characters, so the text after "Beta 1 " may change without
    // failing the test.
    EXPECT_EQ(std::strncmp(version.long_info, "Beta 1 ", 7), 0) << version.long_info;
    EXPECT_STREQ(resources->file_type, B_APP_MIME_TYPE);
    EXPECT_EQ(resources->supported_types, nullptr);

    for (icon_size size : {B_MINI_ICON, B_LARGE_ICON}) {
        const uint8* icon = kit::AppResourceAccess::Icon(size);
        ASSERT_NE(icon, nullptr) << size;
        // An icon has one byte per pixel, and the icon_size values are the widths in pixels. For
        // the 16-pixel icon the bottom right corner is at index 255, for the 32-pixel icon at
        // 1023.
        const int last = size * size - 1;
        EXPECT_EQ(icon[0], 255) << "corners are transparent";
        EXPECT_EQ(icon[last], 255);
        EXPECT_NE(icon[last / 2], 255) << "the middle is drawn";
    }
}

} // namespace
