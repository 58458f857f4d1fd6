#!/usr/bin/env bash
# Runs the real host headless on the bundle: private HOME and XDG folders, the bundle in the
# private ~/.vst3 and scanned first, then the Lua session. The session's own verdict line
# decides, since the host may crash on its way out after it; a run that ends without a verdict
# (the host fell over) is tried once more.
set -uo pipefail
bundle=$(realpath "$1")
work=$2
script=$(dirname "$(realpath "$0")")/ardour-session.lua
for tool in /usr/bin/ardour7-lua /usr/lib/ardour7/ardour-vst3-scanner; do
    [ -x "$tool" ] || { echo "ardour-session: $tool missing (tools/setup-debian.sh installs ardour)" >&2; exit 1; }
done

attempt() {
    rm -rf "$work" && mkdir -p "$work/home/.vst3" "$work/cache" "$work/config"
    ln -s "$bundle" "$work/home/.vst3/$(basename "$bundle")"
    export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
    export KLARVINE_SESSION_DIR="$work/session"
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f \
        "$work/home/.vst3/$(basename "$bundle")" >"$work/scan.log" 2>&1 ||
        { cat "$work/scan.log"; return 1; }
    timeout 120 /usr/bin/ardour7-lua "$script" >"$work/session.log" 2>&1
    grep -E "dBFS|Error|error" "$work/session.log" || true
    grep -q "^RESULT pass" "$work/session.log" && return 0
    grep -q "^RESULT fail" "$work/session.log" && return 2
    return 1
}

attempt
status=$?
[ $status -eq 1 ] || exit $status
echo "ardour-session: the host ended without a verdict, trying once more" >&2
attempt
