/*
 * Finds an asset by binary search and unpacks its Brotli stream through two fixed buffers,
 * returning the whole content or nothing.
 */
#include "asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace norvak::assets {
namespace {

constexpr std::size_t kBufferSize = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

std::optional<Bytes> decompress(std::span<const std::uint8_t> compressed)
{
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    Bytes bytes;
    // Only a first guess at the size; the vector grows when the content unpacks to more.
    bytes.reserve(compressed.size());
    std::array<std::uint8_t, kBufferSize> input{};
    std::array<std::uint8_t, kBufferSize> output{};
    std::size_t consumed = 0;
    std::size_t available_in = 0;
    const std::uint8_t* next_in = input.data();
    for (;;) {
        // Refilled only once the decoder has used up the last piece, as copying earlier would
        // overwrite unread input. A stream of 10000 bytes arrives as 4096, 4096 and 1808.
        if (available_in == 0 && consumed < compressed.size()) {
            available_in = std::min(kBufferSize, compressed.size() - consumed);
            std::copy_n(compressed.begin() + static_cast<std::ptrdiff_t>(consumed), available_in, input.begin());
            consumed += available_in;
            next_in = input.data();
        }
        std::size_t available_out = output.size();
        std::uint8_t* next_out = output.data();
        BrotliDecoderResult result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // The decoder moved next_out past what it wrote, so just this round's bytes are appended
        // and the buffer is free again.
        bytes.insert(bytes.end(), output.data(), next_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // Bytes after the end of the stream mean it is not one stream.
            if (available_in != 0 || consumed != compressed.size()) return std::nullopt;
            return bytes;
        // The unread input stays in place through next_in and available_in, and the next round
        // continues with an empty output buffer.
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            // The stream is cut short. Without this return the loop would spin forever with
            // nothing left to feed; an empty stream ends here too.
            if (consumed == compressed.size()) return std::nullopt;
            break;
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<Bytes> get_asset(EmbeddedAssetTable table, std::string_view key)
{
    auto it = std::ranges::lower_bound(table, key, {}, &EmbeddedAsset::key);
    // The search yields the first key not less than the wanted one, which may be a different key
    // or the end.
    if (it == table.end() || it->key != key) return std::nullopt;
    return decompress(it->compressed);
}

} // namespace norvak::assets
