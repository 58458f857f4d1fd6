#!/usr/bin/env bash
# Runs the test host's conformance checks on the Windows build under wine64: a private prefix
# inside the build folder, no display.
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
timeout 600 /usr/lib/wine/wine64 "$build/testhost/klarvine-host.exe" check \
    "$build/Klarvine_2_DEMO.vst3"
