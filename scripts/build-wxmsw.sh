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

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo

# The toolkit's source comes from the archive this machine already uses.
if ! apt-get source --print-uris wxwidgets3.2 >/dev/null 2>&1; then
    src_list=/etc/apt/sources.list.d/lexaro-deb-src.sources
    uri= suite= keyring=
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
        suite=$(awk '/^Suites:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
        keyring=$(awk '/^Signed-By:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
    fi
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        read -r uri suite < <(awk '$1=="deb" && $2 !~ /^\[/ {print $2, $3; exit}' /etc/apt/sources.list)
    fi
    [ -n "$uri" ] && [ -n "$suite" ] || { echo "no Debian archive found in the apt sources" >&2; exit 1; }
    {
        echo "Types: deb-src"
        echo "URIs: $uri"
        echo "Suites: $suite"
        echo "Components: main"
        [ -z "$keyring" ] || echo "Signed-By: $keyring"
    } | $sudo tee "$src_list" >/dev/null
    $sudo apt-get update -qq
fi

work=$prefix-build
rm -rf "$work"
mkdir -p "$work"
cd "$work"
apt-get source -qq --download-only wxwidgets3.2
dpkg-source -x --no-check ./wxwidgets3.2_*.dsc src >/dev/null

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
