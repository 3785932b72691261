#!/usr/bin/env bash
# Runs a command on a private X server of its own (Xvfb) with a window
# manager (openbox), then takes both down. Used by the real-window tests, so
# that they need no display from outside and can run side by side.
set -euo pipefail

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"${TMPDIR:-/tmp}/xvfb.$$" &
xvfb=$!
wm=
cleanup() {
    [[ -n $wm ]] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -f "${TMPDIR:-/tmp}/xvfb.$$"
}
trap cleanup EXIT

for _ in $(seq 100); do
    [[ -s ${TMPDIR:-/tmp}/xvfb.$$ ]] && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "${TMPDIR:-/tmp}/xvfb.$$")"

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager is up once it has named itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

export QT_QPA_PLATFORM=xcb
"$@"
