#!/bin/bash
# The setup folder a user copies to a USB stick: AldorSetup, the Debian package and the INI that
# names it, and SetupNotice for INIs that list a slow installer.
# Usage: make_setup_folder.sh <build folder> <AldorSetup> <SetupNotice> <INI template> <output folder>
set -euo pipefail
build=$(realpath "$1")
setup=$2
notice=$3
template=$4
out=$5
work=$(mktemp -d "$build/setup-folder.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/plektra_*.deb)
name=$(basename "$deb")
version=$(dpkg-deb -f "$deb" Version)
size="$(( ($(stat -c %s "$deb") + 1048575) / 1048576 )) MB"
rm -rf "$out.part"
mkdir -p "$out.part"
cp "$deb" "$out.part/$name"
install -m 0755 "$setup" "$out.part/AldorSetup"
install -m 0755 "$notice" "$out.part/SetupNotice"
sed -e "s|@PACKAGE_FILE@|$name|" -e "s|@PACKAGE_VERSION@|$version|" -e "s|@PACKAGE_SIZE@|$size|" "$template" >"$out.part/AldorSetup.INI"
rm -rf "$out"
mv "$out.part" "$out"
echo "setup folder: $out ($name, version $version)"
