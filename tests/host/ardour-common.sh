# Sourced by the Ardour tests: a private home for the host with the bundle in its ~/.vst3 and
# scanned, and runs of the headless host on the Lua session script. Needs $bundle and $work.
script=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/ardour-session.lua
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export KLARVINE_SESSION_DIR="$work/session"

# Fails with the scanner's output when it does not take the bundle.
setup() {
    rm -rf "$work" && mkdir -p "$work/home/.vst3" "$work/cache" "$work/config/ardour7"
    ln -s "$bundle" "$work/home/.vst3/$(basename "$bundle")"
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f \
        "$work/home/.vst3/$(basename "$bundle")" >"$work/scan.log" 2>&1 ||
        { cat "$work/scan.log"; return 1; }
}

# lua <phase>: 0 pass, 2 fail, 1 no verdict (the host fell over before it).
lua() {
    local log="$work/$1.log"
    KLARVINE_PHASE=$1 timeout 120 /usr/bin/ardour7-lua "$script" >"$log" 2>&1
    grep -E "^(ok|FAIL) |Error|error" "$log" | sed "s/^/$1: /" || true
    grep -q "^RESULT pass" "$log" && return 0
    grep -q "^RESULT fail" "$log" && return 2
    return 1
}

# retried <name> <command...>: the command's status, from a second try when the first ended
# without a verdict.
retried() {
    local name=$1
    shift
    "$@"
    local status=$?
    if [ $status -eq 1 ]; then
        echo "$name: the host ended without a verdict, trying once more" >&2
        "$@"
        status=$?
    fi
    return $status
}
