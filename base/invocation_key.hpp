#pragma once

#include "error.hpp"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace norvak {

// Fills the buffer with cryptographically random bytes; false on failure.
using EntropySource = std::function<bool(std::span<std::byte>)>;

// The operating system's entropy source (getentropy, blocks of at most 256 bytes).
[[nodiscard]] bool system_entropy(std::span<std::byte> buffer);

// The per-run secret every page invocation must carry: 16 random bytes as
// 20 Z85 characters. Held in memory only.
class InvocationKey {
public:
    static constexpr std::size_t kByteCount = 16;
    static constexpr std::size_t kTextLength = 20;

    [[nodiscard]] static Result<InvocationKey> generate(const EntropySource& entropy = system_entropy);

    [[nodiscard]] std::string_view text() const { return text_; }
    // Compares in time independent of where the texts differ.
    [[nodiscard]] bool matches(std::string_view candidate) const;

private:
    explicit InvocationKey(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

} // namespace norvak
