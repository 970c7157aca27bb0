#pragma once

#include "shell/page_id.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace norvak::shell {

// The name of the native message handler the shell's relay script posts
// to: the engine's handler registration, its signal and the relay's
// `window.webkit.messageHandlers` member all use it.
inline constexpr std::string_view kMessageHandlerName = "ipc";

// A message a page posted to the invocation channel, from page `page` of the
// view. The body is absent when the page posted something other than a
// string; the frame URL is absent when the engine reported none. The
// receipt, held while the shell works on the message and let go from any
// thread, tells the page's relay that the shell is done with it: the relay
// hands over more only as earlier ones are done.
struct PageMessage {
    std::optional<std::string> body;
    std::optional<std::string> frame_url;
    PageId page = 0;
    std::shared_ptr<const void> receipt;
};

} // namespace norvak::shell
