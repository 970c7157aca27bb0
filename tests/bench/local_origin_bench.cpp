// Requests per second of the local-origin handler on one core, with the
// compiled-in table: every answer decompresses the placeholder page anew.

#include "assets/asset_table.hpp"
#include "assets/local_origin.hpp"

#include <benchmark/benchmark.h>

namespace norvak::assets {
namespace {

void answer(benchmark::State& state, const char* url)
{
    const LocalOrigin origin{embedded_assets(), "https://portaal.norvak.nl", nullptr};
    const HttpRequest request{"GET", url, {}, {}};
    for (auto _ : state) {
        HttpResponse response = answer_local_request(origin, request);
        benchmark::DoNotOptimize(response);
    }
    state.counters["requests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The page itself, and a deep route that misses three candidates first.
BENCHMARK_CAPTURE(answer, bare_origin, "shell://localhost/");
BENCHMARK_CAPTURE(answer, deep_route, "shell://localhost/team/rooster/week?id=4#today");

} // namespace
} // namespace norvak::assets

BENCHMARK_MAIN();
