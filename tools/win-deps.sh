#!/usr/bin/env bash
# Cross-builds the Windows libraries of the mingw64 tree from Debian's source packages: static
# x86_64-w64-mingw32 zlib, libpng, pixman, cairo (win32 surface and font) and wxWidgets for MSW
# (base, core, adv). They go into a cache folder outside the work tree, keyed by a hash of this
# script, and a stamp makes every later run a no-op. Prints the prefix on stdout.
#
#   tools/win-deps.sh            build when needed, print the prefix
#   tools/win-deps.sh --prefix   print the prefix only (it may not be built yet)
#
# KLARVINE_WIN_DEPS_CACHE moves the cache (default ~/.cache/klarvine-win-deps); JOBS sets the
# parallel jobs. The sources come through an apt configuration of our own; the system's apt
# configuration and state are left as they are.
set -euo pipefail

self=$(realpath "$0")
cache=${KLARVINE_WIN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/klarvine-win-deps}
recipe=$(sha256sum "$self" | cut -c1-16)
prefix=$cache/$recipe
stamp=$prefix/.complete

if [ "${1:-}" = --prefix ]; then
    echo "$prefix"
    exit 0
fi
[ $# -eq 0 ] || { echo "usage: $0 [--prefix]" >&2; exit 2; }
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
# One build at a time per cache; a second caller waits and then finds the stamp.
exec 9>"$cache/.lock"
flock 9
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

host=x86_64-w64-mingw32
jobs=${JOBS:-$(nproc)}
work=$cache/work-$recipe
logs=$work/logs
started=$(date +%s)
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work/src" "$logs"

say() { echo "win-deps: $*" >&2; }

# Runs one build step with its output in a log; on failure shows the log's end.
run() {
    local name=$1
    shift
    if ! "$@" >>"$logs/$name.log" 2>&1; then
        say "$name failed; last lines of $logs/$name.log:"
        tail -n 40 "$logs/$name.log" >&2
        exit 1
    fi
}

# --- Sources -----------------------------------------------------------------------------------
apt_dir=$cache/apt
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" \
    "$cache/downloads"
cat >"$apt_dir/sources/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_opts=(
    -o Dir::Etc::sourcelist=/dev/null
    -o "Dir::Etc::sourceparts=$apt_dir/sources"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
)
say "source lists"
run apt apt-get -q "${apt_opts[@]}" update

packages=(zlib libpng1.6 pixman cairo wxwidgets3.2)

# The newest .dsc of a source package in the downloads folder.
dsc_of() { { ls "$cache/downloads/$1"_*.dsc 2>/dev/null || true; } | sort -V | tail -n 1; }

# Files of a .dsc with their SHA-256, one "sum name" a line.
dsc_files() {
    awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $1, $3 }' "$1"
}

(
    cd "$cache/downloads"
    for p in "${packages[@]}"; do
        say "fetching $p"
        # A Debian diff that the archive no longer serves is not fatal: the orig tarball is
        # checked below and alone is enough.
        apt-get -q "${apt_opts[@]}" source --download-only "$p" >>"$logs/apt.log" 2>&1 ||
            say "$p: not every file came (see $logs/apt.log); checking what did"
    done
)
for p in "${packages[@]}"; do
    dsc=$(dsc_of "$p")
    [ -n "$dsc" ] || { say "$p: no .dsc downloaded"; exit 1; }
    while read -r sum name; do
        file=$cache/downloads/$name
        if [ -f "$file" ]; then
            echo "$sum  $file" | sha256sum -c --quiet - || { say "$name: bad checksum"; exit 1; }
        elif [[ $name == *.orig.tar.* ]]; then
            say "$name: missing"
            exit 1
        fi
    done < <(dsc_files "$dsc")
    echo "$(basename "$dsc" .dsc)" >>"$prefix/SOURCES"
done

# Unpacks a package's orig tarball (less the paths in the remaining arguments) into
# $work/src/NAME and applies the Debian patch series when the Debian tarball came.
unpack() {
    local p=$1 dir=$work/src/$1
    shift
    local dsc orig debian
    dsc=$(dsc_of "$p")
    orig=$(dsc_files "$dsc" | awk '$2 ~ /\.orig\.tar\./ { print $2 }')
    debian=$(dsc_files "$dsc" | awk '$2 ~ /\.debian\.tar\./ { print $2 }')
    mkdir -p "$dir"
    local excludes=()
    for e in "$@"; do excludes+=("--exclude=$e"); done
    tar -xf "$cache/downloads/$orig" -C "$dir" --strip-components=1 "${excludes[@]}"
    if [ -n "$debian" ] && [ -f "$cache/downloads/$debian" ]; then
        tar -xf "$cache/downloads/$debian" -C "$dir"
        if [ -f "$dir/debian/patches/series" ]; then
            local patch
            while read -r patch _; do
                [ -n "$patch" ] && [ "${patch#\#}" = "$patch" ] || continue
                patch -d "$dir" -p1 -s --no-backup-if-mismatch <"$dir/debian/patches/$patch"
                sed -n 's|^+++ [^/]*/\([^[:space:]]*\).*|\1|p' "$dir/debian/patches/$patch" \
                    >>"$dir/.patched"
            done <"$dir/debian/patches/series"
        fi
    else
        say "$p: building from its orig tarball alone"
    fi
}

# --- Common cross settings ---------------------------------------------------------------------
# Debian's mingw-w64 compilers; the posix flavour, as the project's own toolchain file.
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
export STRIP=$host-strip WINDRES=$host-windres RC=$host-windres
# _FORTIFY_SOURCE would pull in __memcpy_chk and friends, which only a DLL of the runtime has.
export CPPFLAGS="-I$prefix/include -U_FORTIFY_SOURCE"
export CFLAGS="-O2 -U_FORTIFY_SOURCE"
export CXXFLAGS="-O2 -U_FORTIFY_SOURCE"
export LDFLAGS="-L$prefix/lib -static -static-libgcc"
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
autotools_host=(--host=$host --build="$(gcc -dumpmachine)" --prefix="$prefix"
    --disable-shared)

# --- zlib --------------------------------------------------------------------------------------
say "zlib"
unpack zlib
(
    cd "$work/src/zlib"
    run zlib env CHOST=$host ./configure --static --prefix="$prefix"
    run zlib make -j"$jobs" libz.a
    run zlib make install
)

# --- libpng ------------------------------------------------------------------------------------
say "libpng"
unpack libpng1.6
(
    mkdir -p "$work/build/libpng" && cd "$work/build/libpng"
    run libpng "$work/src/libpng1.6/configure" "${autotools_host[@]}" --without-binconfigs
    run libpng make -j"$jobs"
    run libpng make install
)

# --- pixman ------------------------------------------------------------------------------------
say "pixman"
unpack pixman
(
    cd "$work/src/pixman"
    # Its meson build marks every symbol dllexport, static or not; a module linking it would
    # export them all. A static library exports nothing.
    sed -i "s/libpixman_extra_cargs = \['-DPIXMAN_API=__declspec(dllexport)'\]/libpixman_extra_cargs = []/" \
        pixman/meson.build
    ! grep -q 'PIXMAN_API=' pixman/meson.build || { say "pixman: dllexport still set"; exit 1; }
    cat >"$work/cross.txt" <<EOF
[binaries]
c = '$CC'
cpp = '$CXX'
ar = '$AR'
strip = '$STRIP'
windres = '$WINDRES'
pkgconfig = 'pkg-config'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
    run pixman meson setup "$work/build/pixman" --cross-file "$work/cross.txt" \
        --prefix="$prefix" --libdir=lib --buildtype=release -Ddefault_library=static \
        -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled -Dtimers=false \
        -Dc_args="-U_FORTIFY_SOURCE"
    run pixman ninja -C "$work/build/pixman" -j"$jobs"
    run pixman ninja -C "$work/build/pixman" install
)

# --- cairo -------------------------------------------------------------------------------------
say "cairo"
# The reference images of its test suite are most of the tarball and are never used here.
unpack cairo '*/test/reference/*'
(
    cd "$work/src/cairo"
    # Debian's patches touch configure.ac and Makefile.am; newer than the generated files, they
    # would make make rerun automake. The shipped generated files are what we build: the patched
    # files get a time older than all of them.
    sort -u .patched | while read -r f; do [ ! -e "$f" ] || touch -d @86400 "$f"; done
    mkdir -p "$work/build/cairo" && cd "$work/build/cairo"
    # A static cairo on Windows must not mark its functions dllimport or dllexport.
    run cairo env CPPFLAGS="$CPPFLAGS -DCAIRO_WIN32_STATIC_BUILD" \
        LIBS="-lgdi32 -lmsimg32" \
        "$work/src/cairo/configure" "${autotools_host[@]}" \
        --enable-win32=yes --enable-win32-font=yes --enable-png=yes \
        --disable-xlib --disable-xlib-xrender --disable-xcb --disable-xlib-xcb --disable-xcb-shm \
        --disable-quartz --disable-ft --disable-fc --disable-ps --disable-pdf --disable-svg \
        --disable-script --disable-interpreter --disable-trace --disable-symbol-lookup \
        --disable-gobject --disable-full-testing --disable-gtk-doc --disable-valgrind \
        --disable-egl --disable-glx --disable-wgl --disable-gl --disable-glesv2 \
        --disable-directfb --disable-tee --disable-xml --disable-drm
    # Its warning flags turn _FORTIFY_SOURCE back on.
    sed -i 's/-Wp,-D_FORTIFY_SOURCE=2//g' Makefile src/Makefile
    run cairo make -C src -j"$jobs"
    run cairo make -C src install
)
# Its .pc files leave the Windows libraries out; a static link needs them.
sed -i 's/^Libs: \(.*\)$/Libs: \1 -lgdi32 -lmsimg32/' "$prefix/lib/pkgconfig/cairo.pc"
sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DCAIRO_WIN32_STATIC_BUILD/' "$prefix/lib/pkgconfig/cairo.pc"

# --- wxWidgets ---------------------------------------------------------------------------------
say "wxWidgets (the long one)"
# Debian's source comes without the bundled zlib, libpng and expat: wx takes ours (expat only
# serves the xml library, which is not built).
unpack wxwidgets3.2
(
    mkdir -p "$work/build/wx" && cd "$work/build/wx"
    run wx "$work/src/wxwidgets3.2/configure" "${autotools_host[@]}" --with-msw \
        --disable-debug_info --without-opengl --without-libjpeg --without-libtiff \
        --without-liblzma --without-expat --with-zlib=sys --with-libpng=sys --with-regex=builtin \
        --disable-xrc --disable-html --disable-webview --disable-mediactrl \
        --disable-aui --disable-stc --disable-richtext --disable-propgrid --disable-ribbon \
        --disable-sockets --disable-ipc --disable-protocols --disable-url --disable-fs_inet \
        --disable-webrequest --disable-sound --disable-help --disable-mshtmlhelp \
        --disable-htmlhelp --disable-svg
    run wx make -j"$jobs"
    run wx make install
)
libs=$("$prefix/bin/wx-config" --libs base,core,adv)
say "wx-config gives: $libs"

# Nothing may need the runtime's checking functions that only a DLL of it has.
if "$host-nm" -u "$prefix"/lib/*.a 2>/dev/null | grep -q '__[a-z]*_chk$'; then
    say "a library still calls _FORTIFY_SOURCE checks:"
    "$host-nm" -A -u "$prefix"/lib/*.a | grep '__[a-z]*_chk$' >&2
    exit 1
fi

minutes=$(( ($(date +%s) - started + 59) / 60 ))
say "done in about $minutes min on $jobs jobs"
rm -rf "$work"
date -u +%FT%TZ >"$stamp"
echo "$prefix"
