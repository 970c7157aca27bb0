/*
 * Builds small asset tables for tests: brotli compresses text into a stream, and AssetFixture
 * turns chosen keys and streams, valid or not, into a table for lookups.
 */
#pragma once

#include "config/embedded_asset_table.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvak::assets::testing {

inline std::vector<std::uint8_t> brotli(std::string_view text, int quality = 11)
{
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    // Goes in as the room in out and comes back as the bytes written, which resize then keeps.
    std::size_t size = out.size();
    BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

// An asset table made in the test, with streams the test chooses.
class AssetFixture {
public:
    struct Entry {
        std::string key;
        std::vector<std::uint8_t> stream;
    };

    explicit AssetFixture(std::vector<Entry> entries) : entries_(std::move(entries))
    {
        // Sorted before the rows are built, so a test may list its entries in any order.
        std::ranges::sort(entries_, {}, &Entry::key);
        for (const Entry& entry : entries_)
            table_.push_back({entry.key, entry.stream});
    }
    // Declaring these also suppresses the implicit moves, so table_ stays with the entries_ its
    // rows were built from.
    AssetFixture(const AssetFixture&) = delete;
    AssetFixture& operator=(const AssetFixture&) = delete;

    [[nodiscard]] EmbeddedAssetTable table() const { return table_; }

private:
    std::vector<Entry> entries_;
    std::vector<EmbeddedAsset> table_;
};

} // namespace norvak::assets::testing
