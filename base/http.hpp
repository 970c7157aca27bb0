#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvak {

struct HttpHeader {
    std::string name;
    std::string value;
};

// Headers in the order they were given; names compare without letter case.
class HttpHeaders {
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<HttpHeader> headers) : entries_(headers) {}

    void append(std::string name, std::string value) { entries_.push_back({std::move(name), std::move(value)}); }
    void reserve(std::size_t count) { entries_.reserve(count); }
    // The value of the first header with that name, if any.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view name) const;
    [[nodiscard]] const std::vector<HttpHeader>& entries() const { return entries_; }

private:
    std::vector<HttpHeader> entries_;
};

using Bytes = std::vector<std::uint8_t>;

// The largest request body the shell's schemes take; the platform reads one
// byte more at most, so that a larger body can be told apart and refused.
inline constexpr std::size_t kMaxRequestBodyBytes = std::size_t{16} << 20;
// Longer URLs, and headers of more bytes in all, are refused before any of
// them is copied: no request of the shell's own comes near, and copying and
// decoding what a page made huge would hold up the main thread.
inline constexpr std::size_t kMaxRequestUrlBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kMaxRequestHeaderBytes = std::size_t{64} * 1024;

struct HttpRequest {
    std::string method;
    std::string url;
    HttpHeaders headers;
    Bytes body;
};

struct HttpResponse {
    std::uint16_t status = 200;
    HttpHeaders headers;
    Bytes body;
};

// A plain-text answer, as every error answer of the shell's schemes is.
[[nodiscard]] HttpResponse text_response(std::uint16_t status, std::string_view body, HttpHeaders headers = {});

// Header names and media types ignore the case of ASCII letters only,
// whatever the process locale (GTK sets the user's).
[[nodiscard]] constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
[[nodiscard]] bool equals_ignoring_case(std::string_view a, std::string_view b);

} // namespace norvak
