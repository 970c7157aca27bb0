#pragma once

#include "error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvak {

// An absolute URL, parsed once. Only the shapes this system meets are
// promised to match the URL Standard: http(s) addresses, shell:// and ipc://
// URLs and Origin header values. Unlike the URL Standard, percent escapes of
// unreserved characters are decoded ("%7e" becomes "~") and hex digits of
// the others are upper-cased, as the underlying RFC 3986 parser normalizes.
class Url {
public:
    // Fails on text that is not an absolute URL.
    [[nodiscard]] static Result<Url> parse(std::string_view text);

    // The serialized URL.
    [[nodiscard]] const std::string& text() const { return text_; }
    // Lower case, without the ":".
    [[nodiscard]] const std::string& scheme() const { return scheme_; }
    // Empty when the URL has no host (data:, mailto:, ...). Lower case for
    // the special schemes (http, https, ws, wss, ftp, file), as written for
    // any other; IPv6 addresses keep their brackets.
    [[nodiscard]] const std::string& host() const { return host_; }
    // Absent when the URL names no port or the scheme's default port.
    [[nodiscard]] std::optional<std::uint16_t> port() const { return port_; }
    // "/" at least for the special schemes; may be empty for others.
    [[nodiscard]] const std::string& path() const { return path_; }

    // The ASCII serialization of the URL's origin: scheme "://" host and
    // ":" port when not the default; "null" for opaque origins. shell: and
    // ipc: count as tuple origins although the URL Standard makes them
    // opaque, because the web engine serves each custom scheme as its own
    // origin and sends "shell://localhost" as the Origin of a shell page.
    [[nodiscard]] std::string origin() const;

private:
    std::string text_;
    std::string scheme_;
    std::string host_;
    std::optional<std::uint16_t> port_;
    std::string path_;
};

} // namespace norvak
