#pragma once

#include "base/http.hpp"
#include "config/embedded_asset_table.hpp"

#include <optional>
#include <string_view>

namespace norvak::assets {

// The table generated from the front-end directory at build time; constant
// data of the program, sorted by key.
[[nodiscard]] EmbeddedAssetTable embedded_assets();

// The decompressed bytes stored under the key, or absent when the table has
// no such key or its stream does not decompress. Decompresses anew on every
// call; the table must be sorted by key.
[[nodiscard]] std::optional<Bytes> get_asset(EmbeddedAssetTable table, std::string_view key);

} // namespace norvak::assets
