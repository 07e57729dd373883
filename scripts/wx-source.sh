# Sourced by the scripts that need the toolkit's Windows pieces:
# fetch_wx_source <folder> unpacks Debian's wxwidgets3.2 source package into
# <folder>/src, from the archive this machine already uses.

fetch_wx_source() {
    local into=$1
    local sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    if ! apt-get source --print-uris wxwidgets3.2 >/dev/null 2>&1; then
        local src_list=/etc/apt/sources.list.d/lexaro-deb-src.sources
        local uri= suite= keyring=
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
            suite=$(awk '/^Suites:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
            keyring=$(awk '/^Signed-By:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
        fi
        if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
            read -r uri suite < <(awk '$1=="deb" && $2 !~ /^\[/ {print $2, $3; exit}' /etc/apt/sources.list)
        fi
        [ -n "$uri" ] && [ -n "$suite" ] || { echo "no Debian archive found in the apt sources" >&2; return 1; }
        {
            echo "Types: deb-src"
            echo "URIs: $uri"
            echo "Suites: $suite"
            echo "Components: main"
            [ -z "$keyring" ] || echo "Signed-By: $keyring"
        } | $sudo tee "$src_list" >/dev/null
        $sudo apt-get update -qq
    fi
    mkdir -p "$into"
    (cd "$into" && apt-get source -qq --download-only wxwidgets3.2 &&
        dpkg-source -x --no-check ./wxwidgets3.2_*.dsc src >/dev/null)
}
