// Build step: turns the 32 x 32 PNG of the artwork into the C++ source of the
// default window icon, so the pixels are constant data of the program.
// Usage: png_to_rgba INPUT.png OUTPUT.cpp
#include "base/error.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvak {
namespace {

constexpr int kIconSize = 32;
constexpr int kChannels = 4;
constexpr std::size_t kBytesPerLine = 16;

// unique_ptr skips the deleter for a null pointer, so g_object_unref is never handed one.
struct PixbufUnref {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// Tightly packed, non-premultiplied RGBA rows, top row first.
Result<std::vector<std::uint8_t>> load_rgba(const std::string& path)
{
    GError* error = nullptr;
    PixbufPtr loaded{gdk_pixbuf_new_from_file(path.c_str(), &error)};
    // GLib sets error whenever the load returns null, so it can be read here. The message is
    // copied before the error that owns it is freed.
    if (!loaded) {
        std::string message = error->message;
        g_error_free(error);
        return fail("icon", path + ": " + message);
    }
    // An opaque source gets an opaque alpha channel rather than being refused.
    PixbufPtr pixbuf{gdk_pixbuf_add_alpha(loaded.get(), FALSE, 0, 0, 0)};
    if (!pixbuf) return fail("icon", path + ": cannot add an alpha channel");

    const int width = gdk_pixbuf_get_width(pixbuf.get());
    const int height = gdk_pixbuf_get_height(pixbuf.get());
    // The copy loop below takes a fixed number of bytes from each row, so another size must be
    // turned away first.
    if (width != kIconSize || height != kIconSize)
        return fail("icon", path + ": " + std::to_string(width) + " x " + std::to_string(height) +
                                " pixels, expected " + std::to_string(kIconSize) + " x " + std::to_string(kIconSize));
    if (gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8 || gdk_pixbuf_get_n_channels(pixbuf.get()) != kChannels)
        return fail("icon", path + ": not 8-bit RGBA");

    // Rows may be padded, so each is copied on its own.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    // The pixels still belong to pixbuf, which has to stay alive until the last row is copied.
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    // 32 pixels of 4 bytes make 128 bytes a row, and 32 rows make 4096 bytes in all.
    const std::size_t row_bytes = std::size_t{kIconSize} * kChannels;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(row_bytes * kIconSize);
    for (int row = 0; row < height; ++row) {
        const guint8* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        rgba.insert(rgba.end(), line, line + row_bytes);
    }
    return rgba;
}

// The array length comes from the data but the width and height from kIconSize; they agree because
// load_rgba accepts no other size.
std::string render_source(const std::vector<std::uint8_t>& rgba, const std::string& input_name)
{
    constexpr std::string_view kHexDigits = "0123456789abcdef";
    std::string bytes;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // The line break goes before every sixteenth byte, starting with the first, so 4096 bytes
        // fill 256 lines.
        bytes += (i % kBytesPerLine == 0) ? "\n    0x" : " 0x";
        // The high four bits pick the first digit and the low four the second: 163 gives 10 and 3,
        // written as a3.
        bytes += kHexDigits[rgba[i] >> 4];
        bytes += kHexDigits[rgba[i] & 0x0f];
        bytes += ',';
    }
    const std::string size = std::to_string(kIconSize);
    return "// Generated from " + input_name +
           " by tools/png_to_rgba; edit the artwork, not this file.\n"
           "#include \"config/window_icon.hpp\"\n"
           "\n"
           "#include <array>\n"
           "#include <cstdint>\n"
           "\n"
           "namespace norvak {\n"
           "namespace {\n"
           "\n"
           "constexpr std::array<std::uint8_t, " +
           std::to_string(rgba.size()) + "> kIcon = {" + bytes +
           "\n"
           "};\n"
           "\n"
           "} // namespace\n"
           "\n"
           "WindowIcon default_window_icon() { return WindowIcon{" +
           size + ", " + size +
           ", kIcon}; }\n"
           "\n"
           "} // namespace norvak\n";
}

// A failed open or write leaves the stream in a failed state, so a single check at the end covers
// every step.
Result<void> write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so it must come before the check or a late write
    // error would go unseen.
    out.close();
    if (!out) return fail("icon", path + ": cannot write");
    return {};
}

// The output is opened only after the image has loaded and passed its checks, so a bad input
// leaves an existing output file as it was.
Result<void> run(const std::string& input, const std::string& output)
{
    auto rgba = load_rgba(input);
    if (!rgba) return std::unexpected(rgba.error());
    // Without a slash find_last_of returns npos, and adding 1 wraps to 0, which keeps the whole
    // name. Only the file name goes into the generated source, so its text doesn't depend on the
    // input's folder.
    const std::string name = input.substr(input.find_last_of('/') + 1);
    return write_file(output, render_source(*rgba, name));
}

} // namespace
} // namespace norvak

// Exits with 2 for a wrong argument count and 1 for a failed conversion, so a build stops on
// either.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: png_to_rgba INPUT.png OUTPUT.cpp\n", stderr);
        return 2;
    }
    auto done = norvak::run(argv[1], argv[2]);
    if (!done) {
        std::fprintf(stderr, "png_to_rgba: %s\n", done.error().render().c_str());
        return 1;
    }
    return 0;
}
