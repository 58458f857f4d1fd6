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
timeout 600 /usr/lib/wine/wine64 "$build/testhost/klarvine-host.exe" check \
    "$build/Klarvine_2_DEMO.vst3"
