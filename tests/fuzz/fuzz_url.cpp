// Any text either fails to parse or gives a URL whose serialization parses
// back to the same scheme, host, port and origin, and only a shell: URL with
// the host "localhost" (any letter case) is a local origin.
#include "base/url.hpp"
#include "bridge/origin.hpp"
#include "fuzz_support.hpp"

#include <glib.h>

using namespace norvak;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto url = Url::parse(input);
    if (!url) return 0;

    auto again = Url::parse(url->text());
    bridge::fuzz::require(again.has_value());
    bridge::fuzz::require(again->scheme() == url->scheme() && again->host() == url->host() &&
                          again->port() == url->port() && again->origin() == url->origin());

    bool local = bridge::classify_origin(*url).kind == OriginKind::Local;
    bridge::fuzz::require(local ==
                          (url->scheme() == "shell" && g_ascii_strcasecmp(url->host().c_str(), "localhost") == 0));
    return 0;
}
