#!/bin/bash
# The setup folder on a clean Debian 12 as a user meets it: copied onto a "stick" inside a throw-away
# root, AldorSetup started from there on a private X server, its driver row cleared and Install
# pressed. The Debian package from the folder must then be installed, the key store must report the
# version the INI names, and Close must leave no resume state and no run-once entry behind. A second
# start must refuse to install the same version again.
# Needs root (chroot, bind mounts), debootstrap, Xvfb, xdotool, ImageMagick's import, cpack, python3.
set -euo pipefail
build=$(realpath "$1")
aldorsetup=$2
notice=$3
template=$4
source_dir=$(realpath "$(dirname "$0")/../..")
cache=$build/packaging-root
fail() { echo "FAIL: $*" >&2; exit 1; }
test_name=setup-folder
[ "$(id -u)" = 0 ] || fail "needs root for chroot and its mounts"
for tool in debootstrap Xvfb xdotool import cpack python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done

. "$(dirname "$0")/chroot_root.sh"

stick=/media/stick/setup
"$source_dir/packaging/setup/make_setup_folder.sh" "$build" "$aldorsetup" "$notice" "$template" "$root$stick" >/dev/null \
  || fail "the setup folder could not be made"
deb=$(ls "$root$stick"/plektra_*.deb)
version=$(dpkg-deb -f "$deb" Version)
grep -qx "Installer=0:$(basename "$deb")" "$root$stick/AldorSetup.INI" || fail "the INI does not name the package beside it"
grep -qx "Version=$version" "$root$stick/AldorSetup.INI" || fail "the INI does not name the package's version"

in_root apt-get update -qq || fail "apt-get update in the root failed"
# The package's own needs first (AldorSetup draws with the same libraries), so its install is quick.
needs=$(dpkg-deb -f "$deb" Depends)
in_root apt-get satisfy -y -qq "$needs" >"$work/satisfy.log" 2>&1 \
  || { tail -n 20 "$work/satisfy.log" >&2; fail "the package's dependencies could not be installed"; }

# The installed version as the key store holds it, read from its file (no program of ours).
registry_version() { # file key-path value
  python3 - "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
path, key, name = sys.argv[1], sys.argv[2], sys.argv[3]
try:
    node = ET.parse(path).getroot()
except (OSError, ET.ParseError):
    sys.exit(0)
for part in key.split("\\"):
    node = next((k for k in node.findall("Key") if k.get("name", "").lower() == part.lower()), None)
    if node is None:
        sys.exit(0)
for v in node.findall("Value"):
    if v.get("name", "").lower() == name.lower() and v.get("type") == "dword":
        print(v.get("data"))
PY
}
packed=$(python3 -c 'import sys; p = [int(x) for x in (sys.argv[1].split(".") + ["0"] * 4)[:4]]; print((((p[0] * 256 + p[1]) & 0xFFFF) << 16) | ((p[2] * 256 + p[3]) & 0xFFFF))' "$version")
machine=$root/etc/plektra/MachineRegistry.xml
[ -z "$(registry_version "$machine" 'Software\MARLOW\Plektra' Version)" ] || fail "a version is recorded before the install"

start_display
x() { DISPLAY=":$display" xdotool "$@"; }
# AldorSetup from the stick, as root in the root, on the private display; `window` is its window.
start_setup() {
  env -u LD_PRELOAD chroot "$root" /usr/bin/env -i HOME=/root USER=root LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin DISPLAY=":$display" XDG_RUNTIME_DIR=/tmp \
    DEBIAN_FRONTEND=noninteractive "$stick/AldorSetup" >"$work/setup.log" 2>&1 &
  server=$! # ended with the root when the test stops early
  window=
  for _ in $(seq 240); do
    window=$(x search --onlyvisible --name '^ALDOR Application Installer$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.5
  done
  [ -n "$window" ] || { cat "$work/setup.log" >&2; fail "AldorSetup showed no window"; }
}
# The list's second row (the driver, which would start Plektra in the root) cleared, then Install:
# each click once the window shows what came before it.
clear_driver_row() { # picture-of-the-window picture-after-the-click
  drawn "$window" "$1" || fail "AldorSetup's window did not draw itself"
  x mousemove --window "$window" 210 129 click 1
  drawn "$window" "$2" "$1" || fail "the driver's row did not change when clicked"
}
start_setup
clear_driver_row "$build/setup-folder-window.png" "$work/driver-cleared.png"
x mousemove --window "$window" 274 270 click 1
for _ in $(seq 600); do
  [ "$(in_root dpkg-query -W -f '${Status}' plektra 2>/dev/null || true)" = "install ok installed" ] && break
  sleep 0.5
done
[ "$(in_root dpkg-query -W -f '${Status}' plektra 2>/dev/null || true)" = "install ok installed" ] || { cat "$work/setup.log" >&2; fail "the package from the setup folder was not installed"; }
[ "$(in_root dpkg-query -W -f '${Version}' plektra)" = "$version" ] || fail "another version was installed"
recorded=
for _ in $(seq 120); do
  recorded=$(registry_version "$machine" 'Software\MARLOW\Plektra' Version)
  [ -n "$recorded" ] && break
  sleep 0.5
done
[ "$recorded" = "$packed" ] || fail "the key store reports '$recorded' for Plektra, not $packed ($version)"
# The finish screen: the window comes back once the package's installer has ended.
shown=
for _ in $(seq 240); do
  shown=$(x search --onlyvisible --name '^ALDOR Application Installer$' 2>/dev/null | head -n1 || true)
  [ -n "$shown" ] && break
  sleep 0.5
done
[ -n "$shown" ] || { cat "$work/setup.log" >&2; fail "AldorSetup did not come back after the install"; }
drawn "$shown" "$build/setup-folder-finished.png" || fail "AldorSetup's finish screen did not draw itself"
user_registry=$root/root/.config/plektra/UserRegistry.xml
grep -q 'name="ALDORSETUP"' "$user_registry" || fail "no resume state was kept while the run went on"
[ -e "$root/root/.config/autostart/MarlowSetup.desktop" ] || fail "no run-once entry was written during the run"

# Close: the program ends and leaves nothing that would start it again.
x mousemove --window "$window" 274 270 click 1
for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.2; done
kill -0 "$server" 2>/dev/null && fail "AldorSetup did not end on Close"
server=
! grep -q 'name="ALDORSETUP"' "$user_registry" || fail "the resume state stayed after Close"
[ ! -e "$root/root/.config/autostart/MarlowSetup.desktop" ] || fail "the run-once entry stayed after Close"

# A second start offers the package again, and Install refuses it: the same version is installed.
start_setup
clear_driver_row "$work/second-start.png" "$work/second-driver-cleared.png"
x mousemove --window "$window" 274 270 click 1
refusal=
for _ in $(seq 120); do
  # The message is a window of its own beside the setup's, under the same caption.
  refusal=$(x search --onlyvisible --name '^ALDOR Application Installer$' 2>/dev/null | grep -vx "$window" | head -n1 || true)
  [ -n "$refusal" ] && break
  sleep 0.5
done
[ -n "$refusal" ] || fail "the second run showed no message about the installed version"
drawn "$refusal" "$build/setup-folder-refused.png" || fail "the message about the installed version did not draw itself"
[ "$(grep -c " install plektra:" "$root/var/log/dpkg.log")" = 1 ] || fail "the package was installed more than once"
kill "$server" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.2; done
server=
echo "setup folder: $(basename "$deb") installed from $stick, the key store reports $recorded ($version); a second run refused it"
