#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace norvak {

// One front-end file compiled into the program: its key ("/" + the path in
// the front-end directory) and its bytes as one Brotli stream.
struct EmbeddedAsset {
    std::string_view key;
    std::span<const std::uint8_t> compressed;
};

// The table the build generates from the front-end directory; sorted by key.
using EmbeddedAssetTable = std::span<const EmbeddedAsset>;

} // namespace norvak
