#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite. Tests that
# need a real X server start their own Xvfb and window manager. The soak runs
# on its own in the sanitizer build, where only its program is built.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" dev
cd "$root"
ctest --preset dev -j "$(nproc)"
"$root/scripts/setup.sh" asan tst_soak
ctest --preset asan
