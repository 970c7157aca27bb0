/*
 * Builds the one configuration value the program starts from, out of constants and the build's
 * settings. build_application_config fills in the record, parses the version and resolves the
 * permissions, and only then packs everything into the bundle. The first step that fails ends the
 * work, and its error is returned in place of a partial bundle.
 */
#include "config.hpp"

#include "build_settings.hpp"
#include "window_icon.hpp"

namespace norvak {
namespace {

inline constexpr std::string_view kProductName = "Norvak";
inline constexpr std::string_view kVersion = "1.8.0";
inline constexpr std::string_view kDescription = "Norvak bv werknemersapp (desktop)";
inline constexpr std::string_view kPackageName = "norvak";

Result<WindowDefinition> main_window()
{
    // The constant is parsed like any other text, so a malformed address surfaces as a config
    // error that quotes it.
    auto portal = Url::parse(kPortalUrl);
    if (!portal) return fail("config", "portal address \"" + std::string(kPortalUrl) + "\": " + portal.error().message);

    WindowDefinition window;
    window.label = "main";
    window.create = true;
    window.url = ExternalUrl{std::move(*portal)};
    window.title = "Norvak - werknemersapp";
    window.width = 480.0;
    window.height = 900.0;
    window.min_width = 360.0;
    window.min_height = 600.0;
    return window;
}

PackagingConfig packaging()
{
    // The desktop files, the bundle and the .deb are made from the build's values, so the
    // record must say the same.
    static_assert(kBundleIdentifier == kApplicationId);
    static_assert(kBundleName == kProductName);
    // A version raised in only one of the two places stops the build here.
    static_assert(kBundleVersion == kVersion);
    PackagingConfig packaging;
    packaging.bundle_icons.assign(kBundleIcons.begin(), kBundleIcons.end());
    packaging.minimum_macos_version = std::string(kMacosMinimumVersion);
    packaging.disk_image = DiskImageLayout{
        kDmgWindowWidth, kDmgWindowHeight, {kDmgAppX, kDmgAppY}, {kDmgApplicationsX, kDmgApplicationsY}};
    packaging.minimum_ios_version = "14.0";
    packaging.rpm_release = "1";
    return packaging;
}

} // namespace

Result<ConfigBundle> build_application_config(EmbeddedAssetTable assets)
{
    ApplicationConfig config;
    config.product_name = std::string(kProductName);
    config.version = std::string(kVersion);
    config.identifier = std::string(kApplicationId);

    auto window = main_window();
    if (!window) return std::unexpected(window.error());
    config.windows.push_back(std::move(*window));

    config.build.frontend_source = FrontendDirectory{"../dist"};
    config.packaging = packaging();

    // The record keeps the version as text, while the package carries the parsed form.
    auto version = SemanticVersion::parse(kVersion);
    if (!version) return fail("config", "version \"" + std::string(kVersion) + "\": " + version.error().message);
    PackageDescription package{std::string(kProductName), std::move(*version), "", std::string(kDescription),
                               std::string(kPackageName)};

    // No capability was added above, so this yields the catalogue with empty allow and deny maps.
    auto grant = resolve_permission_grant(config.security.capabilities);
    if (!grant) return std::unexpected(grant.error());

    // The asset table is a view, so the files behind it must outlive the bundle.
    return ConfigBundle{std::move(config), std::move(package), default_window_icon(), std::move(*grant), assets};
}

} // namespace norvak
