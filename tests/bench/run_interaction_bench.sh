#!/bin/sh
# Prints key press to next frame and scrolling beside the bare engine and Chromium.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../e2e/with_display.sh" python3 "$here/interaction_bench.py"
