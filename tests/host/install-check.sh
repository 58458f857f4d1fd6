#!/usr/bin/env bash
# Installs the build tree into a temporary DESTDIR as a packager does, and checks the result: the
# files land where hosts and users look for them and nowhere else, nothing installed or carried by
# the setup program holds debug info (each names its debug file instead), and the installed bundle
# loads in the installed test host.
set -euo pipefail
cmake=$1
build=$(realpath "$2")
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
prefix=/opt/klarvine-test
fail() {
    echo "FAIL $*" >&2
    exit 1
}

DESTDIR="$dest" "$cmake" --install "$build" --prefix "$prefix" >/dev/null
root=$dest$prefix
bundle=$root/lib/vst3/Klarvine_2_DEMO.vst3
module=Contents/x86_64-linux/Klarvine_2_DEMO.so
snapshots=Contents/Resources/Snapshots/BD34B9778CA655F7887C2923A7E3E577_snapshot
expected=(
    "bin/klarvine-host"
    "lib/vst3/Klarvine_2_DEMO.vst3/Contents/Resources/editor.uidesc"
    "lib/vst3/Klarvine_2_DEMO.vst3/$snapshots.png"
    "lib/vst3/Klarvine_2_DEMO.vst3/${snapshots}_2.0x.png"
    "lib/vst3/Klarvine_2_DEMO.vst3/$module"
)
programs=("$root/bin/klarvine-host")
# The setup program is built only where the toolkit is.
if [ -e "$build/installer/installer" ]; then
    expected+=("bin/installer")
    programs+=("$root/bin/installer")
fi
found=$(cd "$root" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[ "$found" = "$wanted" ] || fail "installed files:"$'\n'"$found"$'\n'"expected:"$'\n'"$wanted"
[ -x "$bundle/$module" ] || fail "the module is not executable"
for f in "${programs[@]}"; do
    [ -x "$f" ] || fail "$f is not executable"
done
echo "ok   layout below $prefix"

# The resources are the build's own, byte for byte.
for f in Contents/Resources/editor.uidesc "$snapshots.png" "${snapshots}_2.0x.png"; do
    cmp -s "$bundle/$f" "$build/Klarvine_2_DEMO.vst3/$f" || fail "$f differs from the build's"
done

# No debug sections, and a debug link to the file the build kept.
stripped() {
    local sections
    sections=$(readelf -S --wide "$1")
    ! grep -q '\.debug_' <<<"$sections" || fail "$1 carries debug info"
    grep -q '\.gnu_debuglink' <<<"$sections" || fail "$1 has no debug link"
}
stripped "$bundle/$module"
for f in "${programs[@]}"; do
    stripped "$f"
done
# The bundle the setup program carries, as packed into it.
if [ -e "$build/installer/Klarvine_2_DEMO.tar" ]; then
    mkdir "$dest/carried"
    bsdtar -xf "$build/installer/Klarvine_2_DEMO.tar" -C "$dest/carried"
    stripped "$dest/carried/$module"
    cmp -s "$dest/carried/$module" "$bundle/$module" || fail "the carried module is not the installed one"
fi
echo "ok   no debug info in what is installed or carried"

"$root/bin/klarvine-host" check "$bundle"
