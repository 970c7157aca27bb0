#!/bin/sh
# Prints what an idle, an animated and a caret page cost per process.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../e2e/with_display.sh" python3 "$here/idle_bench.py"
