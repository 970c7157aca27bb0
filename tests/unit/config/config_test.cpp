/*
 * Compares the bundle from build_application_config with literal values: the configuration, its
 * one window, the package description and the window icon. Each test builds its own bundle and
 * asserts success before reading it. Product name and version occur in both the configuration and
 * the package, so a version change touches two tests here.
 */
#include "config/config.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace norvak {
namespace {

TEST(ApplicationConfig, HoldsThisSystemsValues)
{
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle) << bundle.error().render();
    const ApplicationConfig& config = bundle->config;

    EXPECT_EQ(config.product_name, "Norvak");
    EXPECT_EQ(config.version, "1.8.0");
    EXPECT_EQ(config.identifier, "bv.norvak.werknemersapp");
    EXPECT_TRUE(std::holds_alternative<FrontendDirectory>(config.build.frontend_source));
    // std::get throws if the variant holds another alternative, which would also fail the test.
    EXPECT_EQ(std::get<FrontendDirectory>(config.build.frontend_source).path, "../dist");

    EXPECT_FALSE(config.security.content_security_policy);
    EXPECT_FALSE(config.security.response_headers);
    EXPECT_FALSE(config.security.freeze_object_prototype);
    EXPECT_TRUE(std::holds_alternative<BrownfieldPattern>(config.security.pattern));
    // The ResolvePermissionGrant test shows that an empty list resolves to a grant that allows
    // nothing, whereas a listed capability yields an error.
    EXPECT_TRUE(config.security.capabilities.empty());
    EXPECT_FALSE(config.security.file_serving.enabled);
    EXPECT_FALSE(config.app.global_api);
    EXPECT_FALSE(config.packaging.copyright);
    EXPECT_FALSE(config.packaging.publisher);
    EXPECT_EQ(config.packaging.minimum_macos_version, "10.13");
}

TEST(ApplicationConfig, DefinesTheOneMainWindow)
{
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle);
    // Reading front() of an empty vector is undefined, so the size has to be asserted first.
    ASSERT_EQ(bundle->config.windows.size(), 1u);
    const WindowDefinition& window = bundle->config.windows.front();

    EXPECT_EQ(window.label, "main");
    EXPECT_TRUE(window.create);
    EXPECT_EQ(window.title, "Norvak - werknemersapp");
    EXPECT_EQ(window.width, 480.0);
    EXPECT_EQ(window.height, 900.0);
    // The initial 480 by 900 lies above this minimum of 360 by 600, and with no maximum set the
    // window may grow freely.
    EXPECT_EQ(window.min_width, 360.0);
    EXPECT_EQ(window.min_height, 600.0);
    EXPECT_FALSE(window.max_width);
    EXPECT_FALSE(window.max_height);
    // The flags are joined, so a failure here does not tell which of them is off.
    EXPECT_TRUE(window.resizable && window.closable && window.minimizable && window.maximizable);
    EXPECT_TRUE(window.decorations && window.visible && window.focus && window.drag_drop_enabled);
    EXPECT_FALSE(window.center || window.x || window.y || window.incognito || window.zoom_hotkeys_enabled);
    EXPECT_FALSE(window.user_agent || window.proxy_url || window.devtools);
    EXPECT_TRUE(window.allow_link_preview && window.general_autofill_enabled);

    ASSERT_TRUE(std::holds_alternative<ExternalUrl>(window.url));
    const Url& url = std::get<ExternalUrl>(window.url).url;
    // Only scheme and path are fixed; the host can change without failing this test.
    EXPECT_TRUE(url.scheme() == "https" || url.scheme() == "http");
    EXPECT_EQ(url.path(), "/app/");
}

TEST(ApplicationConfig, DescribesThePackage)
{
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle);
    const PackageDescription& package = bundle->package;
    EXPECT_EQ(package.name, "Norvak");
    EXPECT_EQ(package.name, bundle->config.product_name);
    EXPECT_EQ(package.version.to_string(), "1.8.0");
    // The configuration keeps the version as text and the package keeps it in parts, so the parts
    // are rendered before the two are compared.
    EXPECT_EQ(package.version.to_string(), bundle->config.version);
    EXPECT_TRUE(package.version.pre_release.empty() && package.version.build_metadata.empty());
    EXPECT_EQ(package.authors, "");
    EXPECT_EQ(package.description, "Norvak bv werknemersapp (desktop)");
    EXPECT_EQ(package.package_name, "norvak");
}

TEST(ApplicationConfig, CarriesTheWindowIconInPlace)
{
    auto first = build_application_config({});
    auto second = build_application_config({});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->default_window_icon.width, 32u);
    EXPECT_EQ(first->default_window_icon.height, 32u);
    // 32 by 32 pixels of 4 bytes each make 4096 bytes.
    EXPECT_EQ(first->default_window_icon.rgba.size(), 4096u);
    // Both bundles are alive here, so equal addresses mean that they share one pixel buffer
    // instead of holding a copy each.
    EXPECT_EQ(first->default_window_icon.rgba.data(), second->default_window_icon.rgba.data());
}

// The report is written by a child that aborts; the parent reads its stderr.

} // namespace
} // namespace norvak
