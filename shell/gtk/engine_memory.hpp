#pragma once

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// When the web process gives back memory it no longer uses. Its engine
// measures its own footprint every `poll_seconds`; past `conservative_share`
// of `limit_mib` it drops its caches, past `strict_share` it also collects
// the JavaScript heap, drops compiled code and returns freed pages to the
// system. Nothing is ever killed for its size.
//
// The engine's defaults are a browser's: the limit is the machine's memory
// (at most 3 GiB) and it looks every 30 s, so a portal page that builds and
// drops large views keeps the heap of its busiest moment (about 110 MiB of
// anonymous memory after 1,000 route changes of a 3,900-node table, against
// 42 MiB after its first load). With these figures it comes back to some
// 60 MiB within seconds, and the route changes take as long as before
// (docs/benchmarks.md, "A workday"). The back/forward cache and the cache
// model stay the engine's: neither held much of that memory.
struct WebProcessMemory {
    unsigned limit_mib;
    double conservative_share;
    double strict_share;
    double poll_seconds;
};

inline constexpr WebProcessMemory kPortalWebProcessMemory{
    .limit_mib = 150,
    .conservative_share = 0.33,
    .strict_share = 0.5,
    .poll_seconds = 5,
};

// A web context over the data manager whose web processes follow
// kPortalWebProcessMemory.
[[nodiscard]] WebKitWebContext* new_portal_web_context(WebKitWebsiteDataManager* data);

} // namespace norvak::shell::gtk
