#!/usr/bin/env bash
# Set-up, configure and build (release tree in build/); then the plug-in's main job.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"${JOBS:-$(nproc)}"
# The plug-in's main job: audio through the built bundle. With no arguments, the built-in demo
# into build/; "./build.sh song.wav" renders a file (see build/testhost/klarvine-host --help).
build/testhost/klarvine-host render "$@"
