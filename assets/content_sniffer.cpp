/*
 * Guesses a content type by comparing leading bytes with a table of signatures and then with three
 * text tests. The signatures are checked at fixed offsets and the first match wins, so the text
 * tests see only input that no signature claimed. The html and xml tests skip leading whitespace,
 * while the shell-script test does not. Nothing is copied: the helpers narrow a view of the
 * caller's bytes, and the returned type refers to constant text.
 */
#include "content_sniffer.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace norvak::assets {
namespace {

using namespace std::string_view_literals;

// A run of bytes and the distance from the start at which it must appear.
struct Magic {
    std::size_t offset = 0;
    std::string_view bytes;
};

// A kind matches when its bytes, and its second run of bytes if it has one,
// appear at their offsets.
struct Signature {
    std::string_view kind;
    std::string_view content_type;
    Magic magic;
    // Empty bytes mean there is no second run. RIFF containers need one, since webp, wav and avi
    // share their first four bytes and differ only at offset 8.
    Magic also = {};
};

// Order matters where entries test different offsets: input with "BM" at 0 and "ustar" at 257 is
// image/bmp, because that entry comes first. The sv suffix keeps embedded zero bytes; without it
// the wasm signature, which starts with one, would become an empty string and match everything.
constexpr std::array kSignatures = {
    // Executables.
    Signature{"elf", "application/x-executable", {0, "\x7F\x45\x4C\x46"sv}},
    Signature{"wasm", "application/wasm", {0, "\x00\x61\x73\x6D"sv}},
    Signature{"mach-o 32", "application/x-mach-binary", {0, "\xFE\xED\xFA\xCE"sv}},
    Signature{"mach-o 64", "application/x-mach-binary", {0, "\xFE\xED\xFA\xCF"sv}},
    Signature{"mach-o 32 le", "application/x-mach-binary", {0, "\xCE\xFA\xED\xFE"sv}},
    Signature{"mach-o 64 le", "application/x-mach-binary", {0, "\xCF\xFA\xED\xFE"sv}},
    Signature{"pe", "application/vnd.microsoft.portable-executable", {0, "MZ"sv}},
    // Images.
    Signature{"png", "image/png", {0, "\x89PNG\r\n\x1A\n"sv}},
    Signature{"jpeg", "image/jpeg", {0, "\xFF\xD8\xFF"sv}},
    Signature{"gif 87a", "image/gif", {0, "GIF87a"sv}},
    Signature{"gif 89a", "image/gif", {0, "GIF89a"sv}},
    Signature{"webp", "image/webp", {0, "RIFF"sv}, {8, "WEBP"sv}},
    Signature{"bmp", "image/bmp", {0, "BM"sv}},
    Signature{"ico", "image/vnd.microsoft.icon", {0, "\x00\x00\x01\x00"sv}},
    Signature{"tiff le", "image/tiff", {0, "II*\x00"sv}},
    Signature{"tiff be", "image/tiff", {0, "MM\x00*"sv}},
    // Audio and video.
    Signature{"mp3 id3", "audio/mpeg", {0, "ID3"sv}},
    Signature{"mp3 frame", "audio/mpeg", {0, "\xFF\xFB"sv}},
    Signature{"mp3 frame v2", "audio/mpeg", {0, "\xFF\xF3"sv}},
    Signature{"mp3 frame v2.5", "audio/mpeg", {0, "\xFF\xF2"sv}},
    Signature{"ogg", "audio/ogg", {0, "OggS"sv}},
    Signature{"flac", "audio/x-flac", {0, "fLaC"sv}},
    Signature{"wav", "audio/x-wav", {0, "RIFF"sv}, {8, "WAVE"sv}},
    Signature{"avi", "video/x-msvideo", {0, "RIFF"sv}, {8, "AVI "sv}},
    Signature{"mp4", "video/mp4", {4, "ftyp"sv}},
    Signature{"webm", "video/webm", {0, "\x1A\x45\xDF\xA3"sv}},
    // Fonts.
    Signature{"woff", "font/woff", {0, "wOFF"sv}},
    Signature{"woff2", "font/woff2", {0, "wOF2"sv}},
    Signature{"ttf", "font/ttf", {0, "\x00\x01\x00\x00\x00"sv}},
    Signature{"otf", "font/otf", {0, "OTTO"sv}},
    // Archives.
    Signature{"zip", "application/zip", {0, "PK\x03\x04"sv}},
    Signature{"zip empty", "application/zip", {0, "PK\x05\x06"sv}},
    Signature{"gzip", "application/gzip", {0, "\x1F\x8B"sv}},
    Signature{"bzip2", "application/x-bzip2", {0, "BZh"sv}},
    Signature{"xz", "application/x-xz", {0, "\xFD\x37\x7A\x58\x5A\x00"sv}},
    Signature{"7z", "application/x-7z-compressed", {0, "7z\xBC\xAF\x27\x1C"sv}},
    Signature{"rar", "application/vnd.rar", {0, "Rar!\x1A\x07"sv}},
    Signature{"tar", "application/x-tar", {257, "ustar"sv}},
    // Documents.
    Signature{"pdf", "application/pdf", {0, "%PDF-"sv}},
    Signature{"rtf", "application/rtf", {0, "{\\rtf"sv}},
};

bool has(std::span<const std::uint8_t> bytes, const Magic& magic)
{
    // Tested before subspan, whose range must lie within the input. The tar signature needs at
    // least 257 + 5 = 262 bytes, so anything shorter is simply no match.
    if (magic.offset + magic.bytes.size() > bytes.size()) return false;
    // The cast is needed where char is signed: there '\x89' is -119 and would never equal the byte
    // 137.
    return std::ranges::equal(bytes.subspan(magic.offset, magic.bytes.size()), magic.bytes,
                              [](std::uint8_t b, char m) { return b == static_cast<std::uint8_t>(m); });
}

bool is_leading_space(std::uint8_t byte)
{
    return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

// Returns the rest of the same bytes, empty when the input holds nothing but whitespace.
std::span<const std::uint8_t> skip_leading_space(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty() && is_leading_space(bytes.front()))
        bytes = bytes.subspan(1);
    return bytes;
}

// Folds ASCII letters on both sides and compares other bytes exactly, so "<hTmL" matches "<HTML".
// Input shorter than the prefix does not match.
bool starts_with_ignoring_case(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    auto upper = [](std::uint8_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; };
    return bytes.size() >= prefix.size() &&
           std::ranges::equal(bytes.first(prefix.size()), prefix,
                              [&](std::uint8_t b, char p) { return upper(b) == upper(static_cast<std::uint8_t>(p)); });
}

// Short entries such as "<B" do not swallow longer tags, because looks_like_html also checks the
// byte that follows.
constexpr auto kHtmlPrefixes = std::to_array<std::string_view>({
    "<!DOCTYPE HTML",
    "<HTML",
    "<HEAD",
    "<SCRIPT",
    "<IFRAME",
    "<H1",
    "<DIV",
    "<FONT",
    "<TABLE",
    "<A",
    "<STYLE",
    "<TITLE",
    "<B",
    "<BODY",
    "<BR",
    "<P",
    "<!--",
});

bool looks_like_html(std::span<const std::uint8_t> bytes)
{
    bytes = skip_leading_space(bytes);
    return std::ranges::any_of(kHtmlPrefixes, [&](std::string_view prefix) {
        // The prefix must be followed by a space or ">", so "<a href" counts but "<abbr>" does
        // not: after "<A" comes "b". The size check keeps the index in range and means that input
        // ending right after the prefix is no match.
        return starts_with_ignoring_case(bytes, prefix) && bytes.size() > prefix.size() &&
               (bytes[prefix.size()] == ' ' || bytes[prefix.size()] == '>');
    });
}

constexpr auto kByteOrderMarks = std::to_array<std::string_view>({"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"});

// Strips whitespace and byte order marks in turn, in whatever order they are mixed, then expects
// the xml declaration. Each further round removes a mark of at least two bytes, so the loop ends.
bool looks_like_xml(std::span<const std::uint8_t> bytes)
{
    for (;;) {
        bytes = skip_leading_space(bytes);
        auto mark = std::ranges::find_if(kByteOrderMarks, [&](std::string_view m) { return has(bytes, {0, m}); });
        if (mark == kByteOrderMarks.end()) break;
        bytes = bytes.subspan(mark->size());
    }
    return starts_with_ignoring_case(bytes, "<?xml");
}

// The two characters must be the very first bytes; leading whitespace rules a script out.
bool looks_like_shell_script(std::span<const std::uint8_t> bytes)
{
    return has(bytes, {0, "#!"});
}

struct TextTest {
    std::string_view content_type;
    bool (*test)(std::span<const std::uint8_t>);
};

// No input passes two of these tests, so their order does not affect the result.
constexpr auto kTextTests = std::to_array<TextTest>({
    {"text/html", looks_like_html},
    {"text/xml", looks_like_xml},
    {"text/x-shellscript", looks_like_shell_script},
});

} // namespace

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes)
{
    // A signature with a second run needs both: "RIFF" alone, without a known word at offset 8,
    // falls through to later entries.
    for (const Signature& signature : kSignatures)
        if (has(bytes, signature.magic) && (signature.also.bytes.empty() || has(bytes, signature.also)))
            return signature.content_type;
    for (const TextTest& text : kTextTests)
        if (text.test(bytes)) return text.content_type;
    // Empty input ends here, since every signature and text test needs at least one byte.
    return std::nullopt;
}

} // namespace norvak::assets
