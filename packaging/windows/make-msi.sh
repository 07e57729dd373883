#!/usr/bin/env bash
# Builds the Windows installer from a staged install tree.
# Usage: make-msi.sh STAGE VERSION OUTPUT
#   STAGE    the files as the install rules lay them out (cmake --install)
#   VERSION  the product version, for example 2.0
#   OUTPUT   the .msi to write
# Every file under STAGE becomes a component of its own in the install
# folder; lexaro.wxs beside this script holds the rest.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 STAGE VERSION OUTPUT" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
stage=$(realpath "$1")
version=$2
output=$(realpath -m "$3")
[ -f "$stage/lexaro.exe" ] || { echo "$0: no lexaro.exe in $stage" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-msi-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# wixl takes no absolute source paths: they are given relative to here.
find "$stage" -type f | LC_ALL=C sort |
    wixl-heat --prefix "$stage/" --directory-ref INSTALLDIR --component-group ProgramFiles \
        --var var.SourceDir >files.wxs
wixl --arch x64 --define Version="$version" \
    --define SourceDir="$(realpath --relative-to=. "$stage")" \
    --define Icon="$(realpath --relative-to=. "$here/../../src/card/lexaro.ico")" \
    --output package.msi "$here/lexaro.wxs" files.wxs

# A rebuild of the same version has a product code of its own; the upgrade
# takes it away too rather than install beside it. wixl lacks WiX's
# AllowSameVersionUpgrades, so its upgrade row is written again with the
# maximum, this version, included (512). The old copy's features are not
# carried over (no 1): every install starts at login only when AUTOSTART=1
# says so, on Windows as under Wine.
upgrade_code=$(msiinfo export package.msi Property | tr -d '\r' |
    awk -F '\t' '$1 == "UpgradeCode" { print $2 }')
msibuild package.msi \
    -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'" \
    -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`)
        VALUES ('$upgrade_code', '$version', 512, 'WIX_UPGRADE_DETECTED')"

# Folders in a user's profile are removed at uninstall only when listed
# (the install folder is, in lexaro.wxs): every folder below it is removed
# too once empty, with the install folder's component. These rows go in
# deepest first, so that each folder is empty by its turn.
queries=()
while IFS=$'\t' read -r _ dir; do
    queries+=(-q "INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`DirProperty\`, \`InstallMode\`)
                  VALUES ('remove_$dir', 'InstallFolder', '$dir', 2)")
done < <(msiinfo export package.msi Directory | tr -d '\r' | awk -F '\t' '
    NR > 3 { parent[$1] = $2 }
    END {
        for (dir in parent) {
            depth = 0
            for (up = dir; up != "" && up != "INSTALLDIR"; up = parent[up]) depth++
            if (up == "INSTALLDIR" && dir != "INSTALLDIR") print depth "\t" dir
        }
    }' | sort -k1,1nr -k2)
[ ${#queries[@]} -eq 0 ] || msibuild package.msi "${queries[@]}"
mv package.msi "$output"
