#!/usr/bin/env bash
# Builds a static wxMSW (Windows) toolkit with the MinGW-w64 cross compiler,
# once, into a cache folder outside the work tree; later calls reuse it.
# Prints the install prefix on its last line.
set -euo pipefail

version=3.2.2
host=x86_64-w64-mingw32
# GoogleTest needs std::mutex, which only the POSIX-thread variant of
# Debian's MinGW-w64 compilers has; the toolkit is built with the same
# compiler as the program and its tests (cmake/mingw-w64.cmake).
threads=posix
cache=${LEXARO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lexaro}
prefix=$cache/wxmsw-$version-$threads

if [ -x "$prefix/bin/wx-config" ] && [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# The toolkit's source comes from the archive this machine already uses.
. "$(dirname "$0")/wx-source.sh"
work=$prefix-build
rm -rf "$work"
fetch_wx_source "$work"
cd "$work"

mkdir build
cd build
# Debug support stays compiled in (asserts on for the tests); release
# programs switch asserts off at start-up as they do on Linux.
CC=$host-gcc-$threads CXX=$host-g++-$threads \
../src/configure --host=$host --prefix="$prefix" --disable-shared \
    --without-libpng --without-libjpeg --without-libtiff --without-zlib \
    --without-expat --without-liblzma --disable-xrc --disable-html \
    --disable-webview --disable-mediactrl --disable-stc --disable-aui \
    --disable-ribbon --disable-propgrid --disable-richtext --without-opengl \
    --without-libcurl --without-nanosvg --disable-svg --without-regex \
    --disable-sound --disable-protocol --disable-url --disable-fs_inet \
    --disable-sockets --disable-webrequest >configure.log 2>&1 \
    || { tail -30 configure.log >&2; exit 1; }
make -j"$(nproc)" >make.log 2>&1 || { tail -40 make.log >&2; exit 1; }
make install >install.log 2>&1
touch "$prefix/.complete"
cd "$cache"
rm -rf "$work"
echo "$prefix"
