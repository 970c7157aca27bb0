#!/bin/sh
# Prints what 100,000 refused invocations cost beside the bare engine's scheme.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../e2e/with_display.sh" python3 "$here/refused_invocations_bench.py"
