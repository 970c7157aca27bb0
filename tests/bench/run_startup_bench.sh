#!/bin/sh
# Prints the startup figures of the program next to the floor program.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../e2e/with_display.sh" python3 "$here/startup_bench.py"
