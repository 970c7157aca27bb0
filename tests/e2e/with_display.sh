#!/bin/sh
# Runs a command with a private X display (Xvfb), a window manager (openbox)
# and a private session bus, and stops what it started.
set -u

display_number=${NORVAK_TEST_DISPLAY:-}
if [ -z "$display_number" ]; then
  display_number=90
  while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
  done
fi

Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
# Waited for, so that the display number is free again when this returns.
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
trap 'exit 130' INT TERM
export DISPLAY=":$display_number"
# The server's socket exists before it takes clients: wait until it answers.
for _ in $(seq 1 100); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.05
done

# The window manager is ready once it names its check window on the root
# window; until then windows are mapped unmanaged, without frames or focus.
# shellcheck disable=SC2016
dbus-run-session -- sh -c '
  openbox >/dev/null 2>&1 & wm=$!
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
      echo "with_display.sh: the window manager did not start on $DISPLAY" >&2
      exit 1
    fi
    sleep 0.05
  done
  "$@"; status=$?; kill "$wm" 2>/dev/null; exit $status' sh "$@"
