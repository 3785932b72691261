#!/usr/bin/env bash
# Regenerates frames/frame1.jpg ... frame8.jpg from the POV-Ray scene in
# frames/scene: both eyes of each slot are rendered, joined with the right
# eye's view on the left (crossed-eye stereo) and encoded by
# frames/tools/frame-encode. The output is byte-for-byte repeatable: the
# anti-aliasing is not jittered and the encoder writes no date or comment.
#
#   frames/make-frames.sh            render with every core
#   RENDER_THREADS=2 frames/make-frames.sh
set -euo pipefail

frames_dir=$(cd "$(dirname "$0")" && pwd)
threads=${RENDER_THREADS:-$(nproc)}

# Installs the renderer, the compiler and libjpeg's headers, but only what
# is missing.
install_missing() {
    local missing=() package
    for package in povray g++ libjpeg-dev; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

install_missing

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -o "$work/frame-encode" \
    "$frames_dir/tools/frame-encode.cpp" -ljpeg

render_eye() {
    local slot=$1 eye=$2 out=$3
    # -D: no preview window; +A0.1 +AM2 +R3 +J0.0: adaptive anti-aliasing
    # without jitter, so every run samples the same rays.
    if ! povray -D +I"$frames_dir/scene/frame.pov" +L"$frames_dir/scene" \
            +O"$out" +FP +W500 +H500 +A0.1 +AM2 +R3 +J0.0 +WT"$threads" \
            Declare=Slot="$slot" Declare=Eye="$eye" >"$work/povray.log" 2>&1; then
        cat "$work/povray.log" >&2
        exit 1
    fi
}

for slot in 1 2 3 4 5 6 7 8; do
    render_eye "$slot" -1 "$work/left-eye.ppm"
    render_eye "$slot" 1 "$work/right-eye.ppm"
    "$work/frame-encode" "$frames_dir/frame$slot.jpg" "$work/right-eye.ppm" "$work/left-eye.ppm"
    echo "frame$slot.jpg"
done
