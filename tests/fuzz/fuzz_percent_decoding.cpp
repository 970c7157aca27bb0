// Decoding never fails and always yields UTF-8; text without "%" and
// already UTF-8 comes back unchanged.
#include "base/percent_decoding.hpp"
#include "base/utf8.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string decoded = norvak::percent_decode_lossy(input);
    if (!norvak::is_valid_utf8(decoded)) std::abort();
    if (input.find('%') == std::string_view::npos && norvak::is_valid_utf8(input) && decoded != input) std::abort();
    return 0;
}
