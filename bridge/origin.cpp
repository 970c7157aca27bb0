#include "origin.hpp"

#include "base/http.hpp"
#include "base/local_schemes.hpp"
#include "config/config.hpp"

namespace norvak::bridge {

Origin classify_origin(const Url& url)
{
    // The application's base URL is the local origin itself and it registers
    // no scheme of its own, so scheme and host decide alone. The parser keeps
    // the letter case of a custom scheme's host, yet the local handler serves
    // "LOCALHOST" as it serves "localhost".
    bool local = url.scheme() == kLocalScheme && equals_ignoring_case(url.host(), kLocalHost);
    return Origin{local ? OriginKind::Local : OriginKind::Remote, url};
}

} // namespace norvak::bridge
