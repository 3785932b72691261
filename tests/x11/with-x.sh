#!/usr/bin/env bash
# Runs a command on a private X server of its own (Xvfb) with a window
# manager (openbox), then takes both down. Used by the real-window tests, so
# that they need no display from outside and can run side by side.
set -euo pipefail

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"${TMPDIR:-/tmp}/xvfb.$$" &
xvfb=$!
wm=
cleanup() {
    # Either may be gone already; the server must go all the same, or it
    # holds the caller's output open.
    [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null
    rm -f "${TMPDIR:-/tmp}/xvfb.$$"
}
trap cleanup EXIT

for _ in $(seq 100); do
    [[ -s ${TMPDIR:-/tmp}/xvfb.$$ ]] && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "${TMPDIR:-/tmp}/xvfb.$$")"

# The window manager is up once it has named itself on the root window.
# While other servers start beside this one it now and then fails to open
# the display and quits; it is then started again.
wm_is_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 100); do
    if [[ -z $wm ]] || ! kill -0 "$wm" 2>/dev/null; then
        openbox --sm-disable >/dev/null 2>&1 &
        wm=$!
    fi
    wm_is_up && break
    sleep 0.05
done
if ! wm_is_up; then
    echo "with-x.sh: no window manager came up on $DISPLAY" >&2
    exit 1
fi

# Tests that need to hold the window manager back find it here.
export WINDOW_MANAGER_PID=$wm
export QT_QPA_PLATFORM=xcb
# No session bus belongs to this display. Looking for one through the X
# server fails inside libdbus, which leaks as it does, and AddressSanitizer
# reports the leak against the test.
export DBUS_SESSION_BUS_ADDRESS=disabled:
"$@"
