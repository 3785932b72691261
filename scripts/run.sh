#!/usr/bin/env bash
# Sets up what is missing, builds the program alone (not its tests), and
# opens the viewer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" release morvek
exec "$root/build/release/app/morvek"
