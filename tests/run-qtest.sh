#!/usr/bin/env bash
# Runs a Qt Test program and passes it only when it exits with status 0
# after telling its totals with no failure. The viewer's own exit ends a
# process at once with status 0, so a case that made the viewer end would
# otherwise pass as the whole program, its remaining cases never run.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if ((status != 0)); then
    exit "$status"
fi
if ! grep -Eq '^Totals: [0-9]+ passed, 0 failed' "$log"; then
    echo "run-qtest.sh: $1 ended before telling its totals" >&2
    exit 1
fi
