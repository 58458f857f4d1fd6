#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need; quiet when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git clang-format clang
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    juce-modules-source-data
    libcairo2-dev libxcb1-dev x11proto-dev nlohmann-json3-dev libsndfile1-dev fonts-dejavu-core fonts-dejavu-extra
    fonts-liberation2
    libfontconfig-dev
    libwxgtk3.2-dev
    xvfb xauth x11-apps x11-utils xdotool
    g++-mingw-w64-x86-64 wine64 icoutils
    dpkg-dev meson fonts-liberation2
    libarchive-tools
    locales
    lsp-plugins-lv2 calf-plugins liblilv-dev
)
# The real host for the scanner and headless session tests; its recommends pull in a desktop.
norecommends=(ardour)

missing=()
for p in "${packages[@]}" "${norecommends[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
