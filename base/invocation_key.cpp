/*
 * Draws a key's bytes from an entropy source, writes them as text and checks candidates against
 * that text.
 */
#include "invocation_key.hpp"

#include "z85.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace norvak {

bool system_entropy(std::span<std::byte> buffer)
{
    constexpr std::size_t kBlock = 256;
    // getentropy refuses requests above 256 bytes, so a buffer of 600 is filled in calls of 256,
    // 256 and 88.
    for (std::size_t done = 0; done < buffer.size(); done += kBlock) {
        std::size_t count = std::min(kBlock, buffer.size() - done);
        if (getentropy(buffer.data() + done, count) != 0) return false;
    }
    return true;
}

Result<InvocationKey> InvocationKey::generate(const EntropySource& entropy)
{
    std::array<std::byte, kByteCount> bytes{};
    // Cleared first, so that a source that fails without setting errno is not reported with a
    // stale reason.
    errno = 0;
    if (!entropy(bytes)) {
        std::string reason = errno != 0 ? std::strerror(errno) : "no random bytes";
        return fail("entropy", "the entropy source failed: " + reason);
    }
    auto text = z85_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!text) return fail("entropy", "the key bytes cannot be written in Z85");
    return InvocationKey(std::move(*text));
}

bool InvocationKey::matches(std::string_view candidate) const
{
    if (candidate.size() != text_.size()) return false;
    unsigned char difference = 0;
    // Differences are gathered with OR and no early exit, so the running time does not show how
    // many leading characters matched.
    for (std::size_t i = 0; i < text_.size(); ++i)
        difference |= static_cast<unsigned char>(text_[i] ^ candidate[i]);
    return difference == 0;
}

} // namespace norvak
