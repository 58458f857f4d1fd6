#!/usr/bin/env bash
# Checks the Windows build: the module's exports, the shipped files stripped, the setup program's
# manifest and version, then the test host's conformance checks under wine64 (a private prefix
# inside the build folder, no display).
set -euo pipefail
build=$(realpath "$1")
export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
# The module exports its entry points and nothing of the static libraries linked into it.
module="$build/Klarvine_2_DEMO.vst3/Contents/x86_64-win/Klarvine_2_DEMO.vst3"
exports=$(x86_64-w64-mingw32-objdump -p "$module" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/{/Table/d;p}' | awk 'NF {print $NF}' | sort | xargs)
if [ "$exports" != "ExitDll GetPluginFactory InitDll" ]; then
    echo "FAIL the module exports: $exports" >&2
    exit 1
fi
echo "ok   Exports ($exports)"

# What ships carries no debug info, only a debug link to the file the build kept: the setup
# program, and the module in the shipped bundle and in the archive the setup program carries.
stripped() {
    local sections
    sections=$(x86_64-w64-mingw32-objdump -h "$1")
    if grep -q '\.debug_' <<<"$sections" || ! grep -q '\.gnu_debuglink' <<<"$sections"; then
        echo "FAIL $1 carries debug info or no debug link" >&2
        exit 1
    fi
}
installer="$build/installer/installer.exe"
stripped "$installer"
stripped "$build/ship/Klarvine_2_DEMO.vst3/Contents/x86_64-win/Klarvine_2_DEMO.vst3"
carried=$(mktemp -d)
trap 'rm -rf "$carried"; /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
bsdtar -xf "$build/installer/Klarvine_2_DEMO.tar" -C "$carried"
stripped "$carried/Contents/x86_64-win/Klarvine_2_DEMO.vst3"
echo "ok   Stripped (installer.exe $(stat -c %s "$installer") bytes)"

# The setup program's manifest and version information, read back from the executable.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
manifest=$(wrestool -x --raw -t24 -n1 "$installer")
for want in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    'requestedExecutionLevel level="asInvoker"' '>true/pm</dpiAware>' \
    '>PerMonitorV2, PerMonitor</dpiAwareness>'; do
    if ! grep -qF "$want" <<<"$manifest"; then
        echo "FAIL the manifest lacks $want" >&2
        exit 1
    fi
done
wrestool -x --raw -t16 -n1 "$installer" | python3 -c '
import re, struct, sys
data = sys.stdin.buffer.read()
want = sys.argv[1]
fixed = data.find(struct.pack("<I", 0xFEEF04BD))
if fixed < 0:
    sys.exit("FAIL no fixed version information")
fms, fls, pms, pls = struct.unpack_from("<4I", data, fixed + 8)
parts = lambda ms, ls: "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
text = data.decode("utf-16-le", "replace")
for got, name in ((parts(fms, fls), "file version"), (parts(pms, pls), "product version")):
    if got != want:
        sys.exit("FAIL %s %s, not %s" % (name, got, want))
for key in ("FileVersion", "ProductVersion"):
    if not re.search(key + "\0+" + re.escape(want) + "\0", text):
        sys.exit("FAIL %s is not %s" % (key, want))
' "$version"
echo "ok   Setup resources (manifest; version $version)"

timeout 600 /usr/lib/wine/wine64 "$build/testhost/klarvine-host.exe" check \
    "$build/Klarvine_2_DEMO.vst3"
