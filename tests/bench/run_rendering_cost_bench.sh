#!/bin/sh
# Prints what painting on the CPU costs WebGL, CSS 3D and video pages.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../e2e/with_display.sh" python3 "$here/rendering_cost_bench.py"
