/*
 * Checks the built-in window icon byte by byte against the PNG artwork, and that the configuration
 * points at the same pixel memory instead of holding a copy.
 */
#include "config/config.hpp"
#include "config/window_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace norvak {
namespace {

// Decodes the artwork file on its own, so a fault in the generated data shows as a pixel mismatch.
std::vector<std::uint8_t> artwork_pixels()
{
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(NORVAK_ICONS_DIR "/32x32.png", &error);
    if (!pixbuf) {
        // An ASSERT would need a void function, so the failure is only recorded here; the empty
        // result then stops the caller at its size check.
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return {};
    }
    std::vector<std::uint8_t> rgba;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    // Copied row by row because the stride may include padding: 32 pixels of 4 bytes give 128
    // bytes a row, and 32 rows give 4096.
    for (int row = 0; row < gdk_pixbuf_get_height(pixbuf); ++row)
        rgba.insert(rgba.end(), pixels + row * stride, pixels + row * stride + 32 * 4);
    // The pixels belong to the pixbuf, so it is released only after the copy.
    g_object_unref(pixbuf);
    return rgba;
}

TEST(DefaultWindowIcon, IsTheArtworkAtThirtyTwoPixels)
{
    const WindowIcon icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);

    const std::vector<std::uint8_t> expected = artwork_pixels();
    ASSERT_EQ(expected.size(), 4096u);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(icon.rgba[i], expected[i]) << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << ")";
}

TEST(DefaultWindowIcon, ConfigurationReferencesTheConstantDataInPlace)
{
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle.has_value()) << bundle.error().render();
    EXPECT_EQ(bundle->default_window_icon.rgba.data(), default_window_icon().rgba.data());
    EXPECT_EQ(bundle->default_window_icon.rgba.size(), 4096u);
}

} // namespace
} // namespace norvak
