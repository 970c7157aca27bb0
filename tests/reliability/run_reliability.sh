#!/bin/sh
# Runs the reliability suite on the real program under a private display and
# prints every figure. The build must be made against the test portal:
#   cmake -S . -B /tmp/build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DNORVAK_PORTAL_URL=http://127.0.0.1:47831/app/ && cmake --build /tmp/build-rel
# Usage: run_reliability.sh [--short] [build directory] [script ...]
# (scripts: load soak faults hostile regressions page_fuzz; all of them by default).
set -u
here=$(cd "$(dirname "$0")" && pwd)
short=
build=/tmp/build-rel
scripts=
for argument in "$@"; do
  case $argument in
    --short) short=--short ;;
    load|soak|faults|hostile|regressions|page_fuzz) scripts="$scripts $argument" ;;
    *) build=$argument ;;
  esac
done
[ -n "$scripts" ] || scripts="load soak faults hostile regressions page_fuzz"
config="$build/tests/reliability/reliability_config.json"
if [ ! -f "$config" ]; then
  echo "no $config: configure the build with NORVAK_PORTAL_URL on 127.0.0.1" >&2
  exit 2
fi
export NORVAK_E2E_CONFIG="$config"
export NORVAK_RELIABILITY_FIGURES="${NORVAK_RELIABILITY_FIGURES:-$build/reliability-figures.jsonl}"
: >"$NORVAK_RELIABILITY_FIGURES"

status=0
for script in $scripts; do
  echo "== $script $short"
  log="$build/reliability-$script.log"
  "$here/../e2e/with_display.sh" python3 "$here/$script.py" $short >"$log" 2>&1
  result=$?
  grep -o 'figure: .*' "$log"
  grep -E '^(Ran |OK|FAILED)' "$log"
  [ $result -eq 0 ] || { echo "$script failed; its log: $log"; status=1; }
done
echo "figures: $NORVAK_RELIABILITY_FIGURES"
exit $status
