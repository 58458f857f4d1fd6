#!/usr/bin/env bash
# Set-up, configure and build (release tree in build/); then the plug-in's main job.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"${JOBS:-$(nproc)}"
