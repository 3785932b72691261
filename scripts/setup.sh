#!/usr/bin/env bash
# Installs what building, running and testing Morvek needs on Debian 12, but
# only what is missing, then configures the given preset (dev by default) and
# builds the given targets of it, or all of them. Asked for the program
# alone (target morvek), it installs only what the program needs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-dev}
targets=("${@:2}")

packages=(
    cmake ninja-build g++ qt6-base-dev pkg-config  # build
    libxcb1-dev libjpeg62-turbo-dev                # drawing on X11, decoding JPEG
)
if [[ ${targets[*]-} != morvek ]]; then
    packages+=(
        xvfb openbox icewm metacity xdotool x11-utils  # real-window tests
        libxcb-damage0-dev                             # watching start-up from outside
        weston xwayland qt6-wayland                    # a Wayland desktop, for the display tests
    )
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" -S "$root" >/dev/null
if ((${#targets[@]})); then
    cmake --build --preset "$preset" --target "${targets[@]}"
else
    cmake --build --preset "$preset"
fi
