/*
 * Pins how a content type is chosen from leading bytes and from the path. The first tests feed
 * bytes to the sniffer alone, the next feeds paths to the suffix table alone, and the last checks
 * which of the two wins when both have an answer. The tables hold near misses beside the matches,
 * so a looser comparison fails as well as a stricter one.
 */
#include "assets/content_sniffer.hpp"
#include "assets/content_type.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace norvak::assets {
namespace {

using namespace std::string_literals;

// The span borrows the text, so the caller's string must outlive its use.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Copies the type into an owned string, so that expectations can compare it with a literal or with
// nullopt, which stands for no recognised kind.
std::optional<std::string> sniff(std::string_view text)
{
    auto type = sniff_content_type(bytes_of(text));
    return type ? std::optional<std::string>(*type) : std::nullopt;
}

// Some entries begin with others, such as "<B" with "<BODY" and "<BR". They don't clash, because
// "<B" matches only when a space or ">" comes next: in "<BODY>" the next character is "O".
constexpr std::string_view kHtmlPrefixes[] = {
    "<!DOCTYPE HTML", "<HTML",  "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE", "<A",
    "<STYLE",         "<TITLE", "<B",    "<BODY",   "<BR",     "<P",  "<!--",
};

std::string lowercase(std::string_view text)
{
    std::string lower(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

TEST(ContentSniffer, HtmlNeedsAPrefixFollowedBySpaceOrAngleBracket)
{
    for (std::string_view prefix : kHtmlPrefixes) {
        std::string p(prefix);
        SCOPED_TRACE(p);
        EXPECT_EQ(sniff(p + ">"), "text/html");
        EXPECT_EQ(sniff(p + " x"), "text/html");
        EXPECT_EQ(sniff(lowercase(p) + ">"), "text/html");
        // These five characters are skipped ahead of a tag. The table below shows that a vertical
        // tab is not.
        EXPECT_EQ(sniff(" \t\n\f\r" + p + ">"), "text/html");
        // The next character must exist and be a space or ">".
        EXPECT_EQ(sniff(p), std::nullopt);
        EXPECT_EQ(sniff(p + "x"), std::nullopt);
        // A tab may stand before the tag but does not end it, so the two sets of characters
        // differ.
        EXPECT_EQ(sniff(p + "\t"), std::nullopt);
    }
}

// The bytes are an owned string because several rows join pieces at run time and many contain NUL
// bytes. An empty type means that nothing must be recognised.
struct SniffCase {
    std::string_view label;
    std::string bytes;
    std::optional<std::string> type;
};

TEST(ContentSniffer, RecognisesKindsByTheirLeadingBytes)
{
    // The s suffix keeps the two NUL bytes. A plain literal would stop at the first one, leaving
    // two bytes, and the kind would move from offset 8 to offset 6. All RIFF rows share this size,
    // so only the four bytes after it can tell webp, wav and avi apart.
    const std::string riff_size = "\x24\x08\x00\x00"s;
    for (const SniffCase& c : std::initializer_list<SniffCase>{
             {"placeholder page", "<!doctype html><meta charset=\"utf-8\"><title>Norvak</title>\n", "text/html"},
             {"mixed case", "<HtMl><body>", "text/html"},
             {"vertical tab is not skipped", "\v<html>", std::nullopt},
             {"text before the tag", "x <html>", std::nullopt},
             {"xml", "<?xml version=\"1.0\"?>", "text/xml"},
             {"xml upper case", "<?XML version=\"1.0\"?>", "text/xml"},
             {"xml after utf-8 mark", "\xEF\xBB\xBF<?xml ?>", "text/xml"},
             {"xml after ff fe", "\xFF\xFE<?xml ?>", "text/xml"},
             {"xml after fe ff", "\xFE\xFF<?xml ?>", "text/xml"},
             {"xml after space, mark and space", " \xEF\xBB\xBF\n<?xml ?>", "text/xml"},
             {"broken xml declaration", "<? xml ?>", std::nullopt},
             {"shell script", "#!/bin/sh\necho hi\n", "text/x-shellscript"},
             {"shell script after space", " #!/bin/sh", std::nullopt},
             {"png", "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"s, "image/png"},
             {"jpeg", "\xFF\xD8\xFF\xE0\x00\x10JFIF"s, "image/jpeg"},
             {"gif", "GIF89a\x01\x00"s, "image/gif"},
             {"webp", "RIFF" + riff_size + "WEBPVP8 ", "image/webp"},
             {"wav", "RIFF" + riff_size + "WAVEfmt ", "audio/x-wav"},
             {"avi", "RIFF" + riff_size + "AVI LIST", "video/x-msvideo"},
             {"riff of an unknown kind", "RIFF" + riff_size + "ABCD", std::nullopt},
             {"ico", "\x00\x00\x01\x00\x01\x00"s, "image/vnd.microsoft.icon"},
             {"mp4", "\x00\x00\x00\x18\x66\x74\x79\x70mp42"s, "video/mp4"},
             {"woff2", "wOF2\x00\x01"s, "font/woff2"},
             {"ttf", "\x00\x01\x00\x00\x00\x10"s, "font/ttf"},
             {"gzip", "\x1F\x8B\x08\x00"s, "application/gzip"},
             {"xz", "\xFD\x37\x7A\x58\x5A\x00\x00"s, "application/x-xz"},
             {"tar", std::string(257, '\0') + "ustar\x00\x30\x30"s, "application/x-tar"},
             {"pdf", "%PDF-1.7\n", "application/pdf"},
             {"rtf", "{\\rtf1\\ansi", "application/rtf"},
             {"elf", "\x7F\x45\x4C\x46\x02\x01"s, "application/x-executable"},
             {"wasm", "\x00\x61\x73\x6D\x01\x00\x00\x00"s, "application/wasm"},
             {"mach-o", "\xCF\xFA\xED\xFE\x07"s, "application/x-mach-binary"},
             {"pe", "MZ\x90\x00"s, "application/vnd.microsoft.portable-executable"},
             {"magic cut short", "\x89PN", std::nullopt},
             {"plain text", "hello", std::nullopt},
             {"empty", "", std::nullopt},
         }) {
        EXPECT_EQ(sniff(c.bytes), c.type) << c.label;
    }
}

struct SuffixCase {
    std::string_view path;
    std::string_view type;
};

// Only the last dot in the whole path counts, even one in a directory name: "dir/a.min.js" gives
// "js", but "v1.2/js" gives "2/js", which is not in the table and falls back to html.
TEST(ContentType, SuffixTableComparesTheTextAfterTheLastDotExactly)
{
    for (const SuffixCase& c : std::initializer_list<SuffixCase>{
             {"a.bin", "application/octet-stream"},
             {"a.css", "text/css"},
             {"a.less", "text/css"},
             {"a.sass", "text/css"},
             {"a.styl", "text/css"},
             {"a.csv", "text/csv"},
             {"a.html", "text/html"},
             {"a.ico", "image/vnd.microsoft.icon"},
             {"a.js", "text/javascript"},
             {"a.mjs", "text/javascript"},
             {"a.json", "application/json"},
             {"a.jsonld", "application/ld+json"},
             {"a.mp4", "video/mp4"},
             {"a.rtf", "application/rtf"},
             {"a.svg", "image/svg+xml"},
             {"a.txt", "text/plain"},
             {"dir/a.min.js", "text/javascript"},
             // Any other suffix, letter case included, is html.
             {"a.JS", "text/html"},
             {"a.Svg", "text/html"},
             {"a.png", "text/html"},
             {"a.", "text/html"},
             // Without a dot the whole path is the suffix.
             {"js", "text/javascript"},
             {"index", "text/html"},
             {"v1.2/js", "text/html"},
         }) {
        EXPECT_EQ(suffix_content_type(c.path), c.type) << c.path;
    }
}

struct ChoiceCase {
    std::string_view path;
    std::string bytes;
    std::string_view type;
};

// The suffix "svg" settles the type before the bytes count, so "<html>" in a.svg stays
// image/svg+xml. The comparison is exact: a.SVG is sniffed and becomes text/xml. Where sniffing
// finds nothing, as with "let a = 1;", the suffix decides.
TEST(ContentType, SniffingWinsOverTheSuffixExceptForSvg)
{
    for (const ChoiceCase& c : std::initializer_list<ChoiceCase>{
             {"a.js", "<html>", "text/html"},
             {"a.js", "let a = 1;", "text/javascript"},
             {"a.txt", "\x89PNG\r\n\x1A\n"s, "image/png"},
             {"a.svg", "<html>", "image/svg+xml"},
             {"a.svg", "<?xml version=\"1.0\"?><svg/>", "image/svg+xml"},
             {"a.SVG", "<?xml version=\"1.0\"?><svg/>", "text/xml"},
             {"a.json", "{}", "application/json"},
         }) {
        EXPECT_EQ(choose_content_type(c.path, bytes_of(c.bytes)), c.type) << c.path << " " << c.bytes;
    }
}

} // namespace
} // namespace norvak::assets
