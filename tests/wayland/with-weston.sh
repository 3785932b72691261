#!/usr/bin/env bash
# Runs a command beside a private Wayland compositor of its own (weston,
# headless) that offers XWayland, as Wayland desktops do, then takes it down.
# The command finds the compositor in WAYLAND_DISPLAY, the XWayland server in
# XWAYLAND_DISPLAY, and none of the caller's displays: DISPLAY is unset, so
# that each case sets the display it means.
set -euo pipefail

runtime=$(mktemp -d)
chmod 700 "$runtime"
log=$runtime/weston.log
socket=morvek-wayland
weston=
cleanup() {
    [[ -n $weston ]] && kill "$weston" 2>/dev/null || true
    wait 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT

# XWayland's socket goes where every X server's does.
if [[ ! -d /tmp/.X11-unix ]]; then
    mkdir -p /tmp/.X11-unix
    chmod 1777 /tmp/.X11-unix
fi

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --xwayland --socket="$socket" \
    --no-config --idle-time=0 --log="$log" >/dev/null 2>&1 &
weston=$!

# XWayland is ready to be started by its first client once weston says on
# which display it listens.
xdisplay=
for _ in $(seq 200); do
    # The log may not be there yet.
    xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" 2>/dev/null || true)
    [[ -n $xdisplay && -S $runtime/$socket ]] && break
    kill -0 "$weston" 2>/dev/null || break
    sleep 0.05
done
if [[ -z $xdisplay || ! -S $runtime/$socket ]]; then
    echo "with-weston.sh: weston came up without XWayland" >&2
    cat "$log" >&2 || true
    exit 1
fi

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket XWAYLAND_DISPLAY=$xdisplay
unset DISPLAY QT_QPA_PLATFORM
"$@"
