#!/usr/bin/env bash
# Runs the real host headless on the bundle: private HOME and XDG folders, the bundle in the
# private ~/.vst3 and scanned first, then the Lua session in two runs of the host: one builds
# and saves the session, the next reopens it. Each run's own verdict line decides, since the
# host may crash on its way out after it; a run that ends without a verdict (the host fell
# over) is tried once more.
set -uo pipefail
bundle=$(realpath "$1")
work=$2
for tool in /usr/bin/ardour7-lua /usr/lib/ardour7/ardour-vst3-scanner; do
    [ -x "$tool" ] || { echo "ardour-session: $tool missing (tools/setup-debian.sh installs ardour)" >&2; exit 1; }
done

source "$(dirname "$(realpath "$0")")/ardour-common.sh"

build() { setup || return 2; lua build; }
retried ardour-session build || exit $?
retried ardour-session lua reload
