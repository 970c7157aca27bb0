#pragma once

#include <string_view>

namespace norvak {

// The local origin the embedded front end is served from, and the scheme of
// the page bridge's invocations. The URL parser, the engine's registrations
// and the origin checks all read these.
inline constexpr std::string_view kLocalScheme = "shell";
inline constexpr std::string_view kLocalHost = "localhost";
inline constexpr std::string_view kInvocationScheme = "ipc";
// The local origin in its serialised form, "<scheme>://<host>".
inline constexpr std::string_view kLocalOrigin = "shell://localhost";

static_assert(kLocalOrigin.starts_with(kLocalScheme) && kLocalOrigin.substr(kLocalScheme.size()).starts_with("://") &&
              kLocalOrigin.substr(kLocalScheme.size() + 3) == kLocalHost);

} // namespace norvak
