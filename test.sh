#!/usr/bin/env bash
# Set-up, then every test: the format check; the release tree (with the Ardour and Xvfb window
# tests); the builds packagers make (Unix Makefiles at Release, clang), built but not run; the
# same suite under address and undefined behaviour sanitizers; the threading tests under the
# thread sanitizer; then the Windows libraries (cached), the Windows cross build and its tests
# under wine.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-debian.sh
jobs=${JOBS:-$(nproc)}

step() { echo "== $*" >&2; }

step "format check"
tools/check-format.sh

step "release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs"
ctest --preset release -j"$jobs" -LE wine

step "packagers' builds: Unix Makefiles at Release (-O3), and clang"
cmake --preset make-release >/dev/null
cmake --build --preset make-release -j"$jobs"
cmake --preset clang >/dev/null
cmake --build --preset clang -j"$jobs"

step "address+undefined sanitizer build and tests"
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan -j"$jobs"
ctest --preset asan-ubsan -j"$jobs"

step "thread sanitizer: state, meters and set-up beside processing"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs" --target state_threads_tests controller_threads_tests \
    processor_threads_tests
ctest --preset tsan -j"$jobs" -L tsan --no-tests=error

step "Windows libraries from Debian's sources (once; cached outside the work tree)"
JOBS=$jobs tools/win-deps.sh >/dev/null

step "Windows cross build and its checks under wine"
cmake --preset mingw64 >/dev/null
cmake --build --preset mingw64 -j"$jobs"
tests/host/wine-checks.sh build-win
ctest --preset release -L wine --no-tests=error

step "all tests passed"
