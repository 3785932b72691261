#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite. Tests that
# need a real X server start their own Xvfb and window manager. The soak runs
# on its own in the sanitizer build, where only its program is built.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" dev
cd "$root"
# A test that fails is run once more. Only the real-window tests have been
# seen to need it: on a loaded machine the X server and window manager now
# and then lose a step of their own.
ctest --preset dev -j "$(nproc)" --repeat until-pass:2
"$root/scripts/setup.sh" asan tst_soak
ctest --preset asan
