#pragma once

#include "config/permissions.hpp"

namespace norvak::bridge {

// Local when the URL's parsed scheme and host are the local origin's (the
// host in any letter case); every
// other page, the portal included, is remote.
[[nodiscard]] Origin classify_origin(const Url& url);

} // namespace norvak::bridge
