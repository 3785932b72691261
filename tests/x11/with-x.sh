#!/usr/bin/env bash
# Runs a command on a private X server of its own (Xvfb) with a window
# manager, then takes both down. Used by the real-window tests, so that they
# need no display from outside and can run side by side.
#
# The window manager is openbox, or IceWM with MORVEK_WM=icewm, or Metacity
# with MORVEK_WM=metacity: openbox draws every button whatever a window asks
# for, IceWM and Metacity go by the window's hints.
set -euo pipefail

wm_name=${MORVEK_WM:-openbox}
case $wm_name in
    openbox | icewm | metacity) ;;
    *) echo "with-x.sh: unknown window manager '$wm_name'" >&2; exit 2 ;;
esac

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"${TMPDIR:-/tmp}/xvfb.$$" &
xvfb=$!
wm=
icewm_config=
cleanup() {
    # Either may be gone already; the server must go all the same, or it
    # holds the caller's output open.
    [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null
    rm -f "${TMPDIR:-/tmp}/xvfb.$$"
    if [[ -n $icewm_config ]]; then rm -rf "$icewm_config"; fi
}
trap cleanup EXIT

for _ in $(seq 100); do
    [[ -s ${TMPDIR:-/tmp}/xvfb.$$ ]] && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "${TMPDIR:-/tmp}/xvfb.$$")"

# IceWM reads its settings from a folder of its own here, not the user's, and
# is started without icewm-session, so that no startup script, sound or
# session manager comes with it. Without a task bar the screen's work area is
# all of it, as under openbox.
if [[ $wm_name == icewm ]]; then
    icewm_config=$(mktemp -d)
    echo 'ShowTaskBar=0' >"$icewm_config/preferences"
fi
# Started in the background, where exec makes its process the one to stop.
start_wm() {
    case $wm_name in
        openbox) exec openbox --sm-disable ;;
        icewm) exec env -u SESSION_MANAGER ICEWM_PRIVCFG="$icewm_config" icewm ;;
        # Without a session bus Metacity keeps its settings in memory, at
        # their defaults, and GTK looks for no accessibility bus; it draws
        # straight to the screen, with no compositor.
        metacity)
            exec env DBUS_SESSION_BUS_ADDRESS=disabled: GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
                metacity --sm-disable --compositor=none ;;
    esac
}

# The window manager is up once it has named itself on the root window.
# While other servers start beside this one it now and then fails to open
# the display and quits; it is then started again.
wm_is_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 100); do
    if [[ -z $wm ]] || ! kill -0 "$wm" 2>/dev/null; then
        start_wm >/dev/null 2>&1 &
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
