#include "config/config.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvak {
namespace {

// The values are generated from the build's bundle settings; a fault in that chain
// (a list split or quoted wrongly, a value swapped) changes what the record says.
TEST(PackagingSettings, CarryTheBundleValues)
{
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle.has_value()) << bundle.error().render();
    const ApplicationConfig& config = bundle->config;
    const PackagingConfig& packaging = config.packaging;

    EXPECT_EQ(config.identifier, "bv.norvak.werknemersapp");
    EXPECT_EQ(packaging.bundle_icons,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                        "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_EQ(packaging.minimum_macos_version, "10.13");
    EXPECT_EQ(packaging.disk_image.window_width, 660u);
    EXPECT_EQ(packaging.disk_image.window_height, 400u);
    EXPECT_EQ(packaging.disk_image.app_position.x, 180u);
    EXPECT_EQ(packaging.disk_image.app_position.y, 170u);
    EXPECT_EQ(packaging.disk_image.applications_folder_position.x, 480u);
    EXPECT_EQ(packaging.disk_image.applications_folder_position.y, 170u);
    EXPECT_EQ(packaging.minimum_ios_version, "14.0");
    EXPECT_EQ(packaging.rpm_release, "1");
    EXPECT_FALSE(packaging.publisher.has_value());
    EXPECT_FALSE(packaging.copyright.has_value());
}

} // namespace
} // namespace norvak
