#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds each (default 60)
# and fails on the first crash. Build first:
#   cmake -S . -B /tmp/build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-19 \
#     -DCMAKE_CXX_COMPILER=clang++-19 -DNORVAK_FUZZ=ON -DNORVAK_BUILD_TESTS=OFF
#   cmake --build /tmp/build-fuzz
# Usage: run_fuzzers.sh [build directory] [seconds], in either order.
set -euo pipefail

seconds=60
build=/tmp/build-fuzz
for argument in "$@"; do
    if [[ $argument =~ ^[0-9]+$ ]]; then seconds=$argument; else build=$argument; fi
done
work=$(mktemp -d)
corpus=$(cd "$(dirname "$0")" && pwd)/corpus

seed() {
    local target=$1 name=$2
    mkdir -p "$work/$target"
    printf '%b' "$3" >"$work/$target/$name"
}

seed scheme_request refused 'plugin%3Awindow%7Cstart_dragging\nContent-Type: application/json\nShell-Invoke-Key: KEY\nOrigin: https://portaal.norvak.nl\nShell-Callback: 1\nShell-Error: 2\n\n{"a":[1,2]}'
seed scheme_request fetch 'plugin%3A__SHELL_CHANNEL__%7Cfetch\nShell-Invoke-Key: KEY\nOrigin: shell://localhost\nShell-Callback: +1\nShell-Error: 2\nShell-Channel-Id: 3\n\n'
seed scheme_request preflight 'Ohello\nOrigin: null\n'
seed invocation_message refused 'https://portaal.norvak.nl/app/\n{"cmd":"plugin:webview|print","callback":1,"error":2,"payload":{},"options":{"headers":{"Shell-Channel-Id":"1"}},"__SHELL_INVOKE_KEY__":"KEY"}'
seed invocation_message broken 'shell://localhost/\n{"cmd":tru\xc3\xa9'
seed percent_decoding mixed 'plugin%3Awindow%7C%FF%e2%80%a8%zz%'
seed run_callback_script proto '{"__proto__":{"a":"\\u2028\x27\\\\"}}'
seed run_callback_script bytes '\x00\xff['

failed=0
for target in scheme_request invocation_message percent_decoding run_callback_script url; do
    binary="$build/tests/fuzz/fuzz_$target"
    if [[ ! -x $binary ]]; then
        echo "missing $binary: build the fuzz targets first" >&2
        exit 2
    fi
    mkdir -p "$work/$target" "$work/artifacts"
    # The kept corpus (inputs that found new paths, and the regression cases).
    if [[ -d $corpus/$target ]]; then cp "$corpus/$target"/* "$work/$target"/; fi
    echo "== fuzz_$target for ${seconds}s"
    if ! "$binary" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/$target-" "$work/$target" 2>"$work/$target.log"; then
        tail -n 40 "$work/$target.log" >&2
        echo "crash inputs kept in $work/artifacts" >&2
        failed=1
    else
        grep -E 'stat::number_of_executed_units|Done' "$work/$target.log" | tail -n 2
    fi
done
[[ $failed == 0 ]] && rm -rf "$work"
exit $failed
