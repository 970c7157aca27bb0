#!/bin/sh
# Prints the page-side round trips of the program next to the floor program.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../e2e/with_display.sh" python3 "$here/roundtrip_bench.py"
