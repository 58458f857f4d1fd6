#!/usr/bin/env bash
# Runs the real host headless on the bundle: private HOME and XDG folders, the bundle in the
# private ~/.vst3 and scanned first, then the Lua session in two runs of the host: one builds
# and saves the session, the next reopens it. Each run's own verdict line decides, since the
# host may crash on its way out after it; a run that ends without a verdict (the host fell
# over) is tried once more.
set -uo pipefail
bundle=$(realpath "$1")
work=$2
script=$(dirname "$(realpath "$0")")/ardour-session.lua
for tool in /usr/bin/ardour7-lua /usr/lib/ardour7/ardour-vst3-scanner; do
    [ -x "$tool" ] || { echo "ardour-session: $tool missing (tools/setup-debian.sh installs ardour)" >&2; exit 1; }
done

setup() {
    rm -rf "$work" && mkdir -p "$work/home/.vst3" "$work/cache" "$work/config"
    ln -s "$bundle" "$work/home/.vst3/$(basename "$bundle")"
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f \
        "$work/home/.vst3/$(basename "$bundle")" >"$work/scan.log" 2>&1 ||
        { cat "$work/scan.log"; return 1; }
}

# run <phase>: 0 pass, 2 fail, 1 no verdict.
run() {
    local log="$work/$1.log"
    KLARVINE_PHASE=$1 timeout 120 /usr/bin/ardour7-lua "$script" >"$log" 2>&1
    grep -E "^(ok|FAIL) |Error|error" "$log" | sed "s/^/$1: /" || true
    grep -q "^RESULT pass" "$log" && return 0
    grep -q "^RESULT fail" "$log" && return 2
    return 1
}

export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export KLARVINE_SESSION_DIR="$work/session"

build() { setup || return 2; run build; }
build
status=$?
if [ $status -eq 1 ]; then
    echo "ardour-session: the host ended without a verdict, trying once more" >&2
    build
    status=$?
fi
[ $status -eq 0 ] || exit $status

run reload
status=$?
if [ $status -eq 1 ]; then
    echo "ardour-session: the host ended without a verdict, trying once more" >&2
    run reload
    status=$?
fi
exit $status
