#!/usr/bin/env bash
# Sets up what is missing, builds, and opens the viewer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" release
exec "$root/build/release/app/morvek"
