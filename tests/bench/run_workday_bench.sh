#!/bin/sh
# Prints the workday figures (memory over a long navigation, exit) of the
# program next to the floor program and Chromium.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../e2e/with_display.sh" python3 "$here/workday_bench.py"
