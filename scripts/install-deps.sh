#!/usr/bin/env bash
# Installs the Debian packages a target needs, only those that are missing.
# Usage: install-deps.sh build|package|test|bench|windows|fuzz|format ...
set -euo pipefail

# gettext makes and compiles the message catalogues; zlib1g-dev:
# lexaro-import reads dictd's compressed .dict.dz files.
build="cmake g++ make pkg-config libwxgtk3.2-dev libgtk-3-dev libgtest-dev gettext zlib1g-dev"
# dpkg-shlibdeps (dpkg-dev) and file work out the package's Depends.
package="$build dpkg-dev file"
ocr="tesseract-ocr tesseract-ocr-fra tesseract-ocr-deu tesseract-ocr-ell tesseract-ocr-rus
     dict-freedict-ell-rus"
# desktop-file-utils and appstream check the installed launcher and metadata,
# gio starts it as a desktop does, librsvg draws the SVG icon, and weston's
# headless compositor stands in for a Wayland session. lintian judges the
# package and man-db its manual pages; locales makes a Russian locale and
# wx3.2-i18n holds the toolkit's own translations; lexaro-import's tests
# convert FreeDict's English-Russian dictionary, and its French, German and
# Greek ones whole; tesseract reads back what the card draws in French,
# German, Greek and Russian, FreeDict's Greek-Russian dictionary among it.
# dbus-daemon gives a test a session bus of its own, where
# gtk-sni-tray-standalone (haskell-gtk-sni-tray-utils, the quickest of
# Debian's StatusNotifierItem hosts to install) and XFCE's panel show the
# card's item. The card runs under the window managers of XFCE, GNOME on
# X11, MATE (marco, which needs the MATE settings' schemas), GNOME Flashback
# and LXDE/LXQt, and under GNOME Shell on Wayland with Xwayland; x11-utils
# brings xprop and xev, a window of another program.
test="$package xvfb xauth xdotool python3 trayer strace fonts-dejavu-core
      dbus-daemon haskell-gtk-sni-tray-utils x11-utils xfwm4 xfce4-panel mutter
      marco mate-settings-daemon-common metacity openbox gnome-shell xwayland
      desktop-file-utils appstream libglib2.0-bin librsvg2-common weston
      lintian man-db groff-base locales wx3.2-i18n dict-freedict-eng-rus
      dict-freedict-fra-rus dict-freedict-deu-rus dict-freedict-eng-bul $ocr"
# The Windows build: the MinGW-w64 cross compiler, the toolkit's source
# (dpkg-dev unpacks it; its translations are compiled with gettext),
# GoogleTest's source, wixl and msitools for the installer, Wine and its
# fonts, an X server and a tray host for Wine's windows, locales for a
# Russian locale; zlib for lexaro-import.exe, and the FreeDict dictionary
# it converts in a test; the fonts and OCR that the drawing tests read the
# card's Greek and Cyrillic with.
windows="cmake make mingw-w64 dpkg-dev gettext googletest wixl msitools wine wine64 fonts-wine xvfb xauth xdotool trayer python3 locales
         libz-mingw-w64-dev dict-freedict-eng-rus fonts-dejavu-core $ocr"
# The fuzz targets: clang, and libclang-rt-14-dev with the sanitizers and the
# libFuzzer runtime that -fsanitize=fuzzer links; an X server for the
# targets that need the toolkit's GUI part.
fuzz="$build clang libclang-rt-14-dev xvfb xauth"

packages=
for set in "$@"; do
    case $set in
        build) packages="$packages $build" ;;
        package) packages="$packages $package" ;;
        test) packages="$packages $test" ;;
        bench) packages="$packages $build libbenchmark-dev libxdamage-dev dict-freedict-deu-eng" ;;
        windows) packages="$packages $windows" ;;
        fuzz) packages="$packages $fuzz" ;;
        # The version that keeps the sources as .clang-format describes them.
        format) packages="$packages clang-format-14" ;;
        *) echo "unknown package set: $set" >&2; exit 2 ;;
    esac
done

missing=
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -n "$missing" ] || exit 0

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
