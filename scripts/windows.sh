#!/usr/bin/env bash
# The Windows build, cross-compiled on this machine and tested under Wine.
# Usage: windows.sh build|package|test
#   build    build-windows/lexaro.exe and lexaro-import.exe, statically linked
#            64-bit programs
#   package  build-windows/lexaro-<version>-windows-x64.zip: the programs, the
#            program's translations and the toolkit's, the sample dictionary,
#            a short read-me and the licence (CPack); and
#            build-windows/lexaro-<version>-x64.msi, the same files in a
#            per-user installer (wixl)
#   test     the unit tests and the end-to-end checks under Wine on Xvfb,
#            the installer's among them
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${WINDOWS_BUILD_DIR:-build-windows}
jobs=${JOBS:-$(nproc)}

configure() {
    scripts/install-deps.sh windows
    local wx wx_locale
    wx=$(scripts/build-wxmsw.sh | tail -n 1)
    wx_locale=$(scripts/wx-translations.sh | tail -n 1)
    cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DwxWidgets_CONFIG_EXECUTABLE="$wx/bin/wx-config" \
        -DLEXARO_WX_LOCALE_DIR="$wx_locale" \
        -DLEXARO_WERROR="${WERROR:-OFF}" >/dev/null
}

build() {
    configure
    cmake --build "$build_dir" -j "$jobs" --target lexaro lexaro-import
}

package() {
    build
    (cd "$build_dir" && cpack -G ZIP >/dev/null)
    cmake --build "$build_dir" --target msi >/dev/null
    ls "$build_dir"/lexaro-*-windows-x64.zip "$build_dir"/lexaro-*-x64.msi
}

run_tests() {
    : "${XVFB_RUN:?run this through make, which sets XVFB_RUN}"
    configure
    cmake --build "$build_dir" -j "$jobs"
    # The installer's test installs the package.
    cmake --build "$build_dir" --target msi >/dev/null
    # Fresh Wine prefixes for this run, outside the work tree: one for the
    # unit tests, one for the end-to-end tests, which end and restart their
    # prefix's Wine server on an X server of their own, so that the two kinds
    # run beside each other.
    local units e2e
    units=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-wine-XXXXXX")
    e2e=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-wine-XXXXXX")
    export WINEDEBUG=-all LEXARO_WINEPREFIX=$e2e
    # shellcheck disable=SC2064
    trap "for p in '$units' '$e2e'; do WINEPREFIX=\"\$p\" wineserver -k 2>/dev/null || true
        WINEPREFIX=\"\$p\" wineserver -w || true; rm -rf \"\$p\"; done" EXIT
    # The program needs neither .NET nor the HTML engine: no offer to fetch them.
    for p in "$units" "$e2e"; do
        WINEPREFIX=$p WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
        WINEPREFIX=$p wineserver -w
    done
    # The unit tests' Wine session stays up for the whole run: its server
    # and its background programs start first, on the display, holding no
    # test's output open, so that a test program starts in a tenth of a
    # second instead of the three a session of its own takes. The display is
    # the one the Makefile gives the Linux tests.
    export WINEPREFIX=$units LEXARO_TEST_DIR=$build_dir LEXARO_TEST_JOBS=$jobs
    wineserver -p
    eval "$XVFB_RUN bash -c 'wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
        ctest --test-dir \"\$LEXARO_TEST_DIR\" --output-on-failure -j \$LEXARO_TEST_JOBS'"
}

case ${1:-} in
    build) build ;;
    package) package ;;
    test) run_tests ;;
    *) echo "usage: $0 build|package|test" >&2; exit 2 ;;
esac
