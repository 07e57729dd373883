#!/usr/bin/env bash
# The toolkit's own translations (locale/*.po of Debian's wxwidgets3.2
# source package) for the Windows build, which compiles the ones it ships;
# fetched once into a cache folder outside the work tree. Prints the folder
# on its last line.
set -euo pipefail

version=3.2.2
cache=${LEXARO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lexaro}
locale=$cache/wx-$version-locale

if [ -f "$locale/.complete" ]; then
    echo "$locale"
    exit 0
fi

. "$(dirname "$0")/wx-source.sh"
work=$locale-fetch
rm -rf "$work" "$locale"
fetch_wx_source "$work"
mkdir -p "$locale"
cp "$work"/src/locale/*.po "$locale"/
rm -rf "$work"
touch "$locale/.complete"
echo "$locale"
