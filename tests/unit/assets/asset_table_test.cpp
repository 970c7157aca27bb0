/*
 * Checks the lookup that finds an asset by key and decompresses it, first on the table built into
 * the program and then on fixture tables with long, damaged and empty streams. A missing key and a
 * stream that does not decompress give the same absent result.
 */
#include "asset_fixture.hpp"
#include "assets/asset_table.hpp"

#include <gtest/gtest.h>

#include <random>

namespace norvak::assets {
namespace {

using testing::AssetFixture;
using testing::brotli;

constexpr std::string_view kPlaceholderPage = "<!doctype html><meta charset=\"utf-8\"><title>Norvak</title>\n";

std::string text_of(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST(EmbeddedAssets, HoldTheFrontEndDirectorySortedByKey)
{
    EmbeddedAssetTable table = embedded_assets();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].key, "/index.html");
    EXPECT_LT(table[0].compressed.size(), kPlaceholderPage.size());
    EXPECT_TRUE(std::ranges::is_sorted(table, {}, &EmbeddedAsset::key));

    auto page = get_asset(table, "/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(text_of(*page), kPlaceholderPage);
    // The length pins the final newline: 58 characters of markup and text plus one line feed.
    EXPECT_EQ(page->size(), 59u);
}

TEST(GetAsset, LooksUpTheExactKey)
{
    // Near misses: no leading slash, a cut suffix, other letter case, an extra slash. The lookup
    // itself adds no index page for "/" or "".
    for (std::string_view key : {"index.html", "/index.htm", "/INDEX.HTML", "/index.html/", "", "/"})
        EXPECT_FALSE(get_asset(embedded_assets(), key)) << key;
}

TEST(GetAsset, DecompressesStreamsLongerThanOneBuffer)
{
    // Random bytes barely compress, so the stream spans several input buffers.
    std::mt19937 random(7);
    std::string content(20000, '\0');
    for (char& c : content)
        c = static_cast<char>(random());
    AssetFixture fixture({{"/big.bin", brotli(content)}, {"/small.txt", brotli("small")}});
    // Row 0 is "/big.bin" because the fixture sorts by key. The check proves the stream exceeds
    // 16384 bytes, so the test cannot pass on a short one.
    ASSERT_GT(fixture.table()[0].compressed.size(), 4096u * 4);

    auto big = get_asset(fixture.table(), "/big.bin");
    ASSERT_TRUE(big);
    EXPECT_EQ(text_of(*big), content);
    auto small = get_asset(fixture.table(), "/small.txt");
    ASSERT_TRUE(small);
    EXPECT_EQ(text_of(*small), "small");
}

TEST(GetAsset, StreamsThatDoNotDecompressAreAbsent)
{
    std::vector<std::uint8_t> good = brotli(std::string(5000, 'n') + "orvak");
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 2);
    // The stream is complete here, but one extra byte after its end is enough to make the asset
    // absent.
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0x00);
    AssetFixture fixture({
        {"/empty-stream", {}},
        {"/garbage", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"/good", good},
        {"/trailing", trailing},
        {"/truncated", truncated},
    });
    EXPECT_TRUE(get_asset(fixture.table(), "/good"));
    for (std::string_view key : {"/empty-stream", "/garbage", "/trailing", "/truncated"})
        EXPECT_FALSE(get_asset(fixture.table(), key)) << key;
}

TEST(GetAsset, AnEmptyFileIsPresentAndEmpty)
{
    // Compressing no text still yields a stream, unlike the zero-byte "/empty-stream" above, so
    // the result is present with no bytes in it.
    AssetFixture fixture({{"/empty.txt", brotli("")}});
    auto empty = get_asset(fixture.table(), "/empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

} // namespace
} // namespace norvak::assets
