#pragma once

#include <span>
#include <string>
#include <string_view>

namespace norvak::shell {

// Whether the page at this URL may use camera and microphone without a
// prompt: only pages whose origin is one of `origins`. An opaque origin
// never qualifies.
[[nodiscard]] bool allows_media_capture(std::span<const std::string> origins, std::string_view page_url);

} // namespace norvak::shell
