#!/bin/bash
# The Debian package on a clean Debian 12 as a user meets it: a throw-away root made by debootstrap
# from the package sources this machine's apt uses, the package installed there with apt, Plektra
# started through the menu entry's Exec line on a private X server, then apt remove and apt purge.
# Nothing of the package may stay behind, and the user's own files must stay as they were.
#
# The bootstrapped root and the downloaded packages are kept under <build>/packaging-root, so only
# the first run waits for the mirror; with no source answering, the test is skipped (exit 77).
# Needs root (chroot, bind mounts), debootstrap, Xvfb, xdotool, ImageMagick's import.
set -euo pipefail
build=$(realpath "$1")
cache=$build/packaging-root
fail() { echo "FAIL: $*" >&2; exit 1; }
test_name=chroot-install
[ "$(id -u)" = 0 ] || fail "needs root for chroot and its mounts"
for tool in debootstrap Xvfb xdotool import cpack desktop-file-validate appstreamcli python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done

. "$(dirname "$0")/chroot_root.sh"

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack could not make the package"
deb=$(ls "$work"/deb/plektra_*.deb)
cp "$deb" "$root/tmp/"
pkg=/tmp/$(basename "$deb")

in_root apt-get update -qq || fail "apt-get update in the root failed"
# What the package needs comes first, so that the file lists before and after show the package alone.
needs=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
in_root apt-get satisfy -y -qq "$needs${recommends:+, $recommends}" >"$work/satisfy.log" 2>&1 \
  || { tail -n 20 "$work/satisfy.log" >&2; fail "the package's dependencies could not be installed"; }

# A user with files of their own: settings, a library file and a download.
in_root useradd -m -s /bin/sh tester
user_home=$root/home/tester
mkdir -p "$user_home/.config/ALDOR/Plektra" "$user_home/Downloads/ALDOR Software Update"
echo '<Preferences><Start><Settings AutoStart="0"/></Start></Preferences>' >"$user_home/.config/ALDOR/Plektra/Preferences.xml"
echo 'a downloaded update' >"$user_home/Downloads/ALDOR Software Update/plektra_9.9.9_amd64.deb"
in_root chown -R tester:tester /home/tester

# Every path of the root apart from what only changes with any apt run (its caches, logs, state).
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./tmp -o -path ./run \
      -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./home/tester \) -prune -o -print | LC_ALL=C sort)
  in_root dpkg-query -W -f '${Package}\n' | sed 's/^/package: /'
}
user_files() { (cd "$user_home" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
snapshot >"$work/before"

in_root apt-get install -y -qq "$pkg" >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log" >&2; fail "apt could not install the package"; }
in_root dpkg-query -W -f '${Status}\n' plektra | grep -qx "install ok installed" || fail "the package is not installed"
in_root test -x /usr/lib/plektra/Plektra || fail "no program in /usr/lib/plektra"

# The installed menu, autostart and AppStream files pass their validators (this machine's).
desktop-file-validate "$root/usr/share/applications/org.marlow.Plektra.desktop" "$root/etc/xdg/autostart/org.marlow.Plektra.PKExec.desktop" \
  || fail "an installed desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.marlow.Plektra.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log" >&2; fail "the installed AppStream file does not validate"; }

# The menu entry as the desktop reads it: its Exec line, field codes dropped, run as the user on a
# private X server (the server's socket is shared into the root).
entry=$root/usr/share/applications/org.marlow.Plektra.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/ *%[fFuU]//g')
[ "${exec_line%% *}" = plektra ] || fail "the menu entry runs '$exec_line', not the plektra command"
start_display
# The update check at the end of the start asks a closed local port: no answer, nothing shown.
env -u LD_PRELOAD chroot --userspec=tester:tester "$root" /usr/bin/env -i HOME=/home/tester USER=tester LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin \
  DISPLAY=":$display" XDG_RUNTIME_DIR=/tmp PLEKTRA_UPDATE_FEED=https://127.0.0.1:1/feed.xml \
  /bin/sh -c "exec $exec_line" >"$work/plektra.log" 2>&1 &
plektra=$!
# The main window, not the splash screen before it: the one named Plektra that is wider than it.
main_window() {
  local id width
  for id in $(DISPLAY=":$display" xdotool search --onlyvisible --name '^Plektra$' 2>/dev/null); do
    width=$(DISPLAY=":$display" xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^WIDTH=//p')
    [ "${width:-0}" -ge 700 ] && { echo "$id"; return 0; }
  done
  return 0
}
window=
for _ in $(seq 240); do
  window=$(main_window)
  [ -n "$window" ] && break
  kill -0 "$plektra" 2>/dev/null || break
  sleep 0.5
done
if [ -z "$window" ]; then
  cat "$work/plektra.log" >&2
  fail "the menu entry did not bring up Plektra's window"
fi
drawn "$window" "$build/chroot-plektra.png" || fail "Plektra's main window did not draw itself"
# The command hands over to the program itself (exec): the process started is Plektra.
[ "$(readlink "/proc/$plektra/exe")" = "$root/usr/lib/plektra/Plektra" ] || fail "the running program is $(readlink "/proc/$plektra/exe")"
echo "menu entry: '$exec_line' started Plektra's main window ($(DISPLAY=":$display" xdotool getwindowgeometry "$window" | tr -s ' \n' ' '))"
kill "$plektra" 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$plektra" 2>/dev/null || break; sleep 0.2; done
kill -KILL "$plektra" 2>/dev/null || true
wait "$plektra" 2>/dev/null || true
# The device daemon Plektra started ends on its own a few seconds later; wait for it, it holds files.
for _ in $(seq 100); do
  busy=$(for p in /proc/[0-9]*; do [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"; done || true)
  [ -z "$busy" ] && break
  sleep 0.2
done
[ -z "${busy:-}" ] || fail "processes still run in the root: $busy"

# The README's update path: the update program, asked as Plektra asks it, finds the installed
# version and offers only the newer package of the feed; apt puts that one in place and refuses to
# put the older one back over it. (The download itself is the update program's own tests' work.)
(cd "$build" && cpack -G DEB -B "$work/deb-new" -D CPACK_PACKAGE_VERSION=99.0.0 >/dev/null) || fail "cpack could not make a newer package"
mkdir -p "$work/www"
cp "$work"/deb-new/plektra_99.0.0_*.deb "$work/www/"
newdeb=$(basename "$work"/www/plektra_99.0.0_*.deb)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
item() { # title category version file
  local f=$work/www/$4
  printf '<item><title>%s</title><category>%s</category><pubDate>Tue, 01 Dec 2026 10:00:00 GMT</pubDate><enclosure url="http://127.0.0.1:%s/%s" length="%s" sparkle:version="%s"/><plektra:sha256>%s</plektra:sha256></item>' \
    "$1" "$2" "$port" "$4" "$(stat -c %s "$f")" "$3" "$(sha256sum "$f" | cut -d' ' -f1)"
}
cp "$deb" "$work/www/"
{
  echo '<?xml version="1.0" encoding="UTF-8"?><rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle" xmlns:plektra="https://www.marlow.org/xmlns/update/1"><channel>'
  item Plektra Linux 99.0.0 "$newdeb"
  item Plektra Linux 1.0.0 "$(basename "$deb")"
  echo '</channel></rss>'
} >"$work/www/feed.xml"
python3 -m http.server --bind 127.0.0.1 --directory "$work/www" "$port" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break; sleep 0.2; done
offers=$(unguarded chroot --userspec=tester:tester "$root" /usr/bin/env -i HOME=/home/tester LANG=C.UTF-8 PATH=/usr/bin:/bin XDG_RUNTIME_DIR=/tmp \
  PLEKTRA_UPDATE_FEED="http://127.0.0.1:$port/feed.xml" "/usr/lib/plektra/ALDOR Software Update" Plektra silent) || fail "the update program failed"
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
[ "$offers" = "Plektra 99.0.0 http://127.0.0.1:$port/$newdeb" ] || fail "the update program offered: '$offers'"
cp "$work/www/$newdeb" "$root/tmp/"
in_root apt-get install -y -qq "/tmp/$newdeb" >"$work/upgrade.log" 2>&1 || { tail -n 30 "$work/upgrade.log" >&2; fail "apt could not install the newer package"; }
[ "$(in_root dpkg-query -W -f '${Version}' plektra)" = 99.0.0 ] || fail "the newer package is not installed"
if in_root apt-get install -y -qq "$pkg" >"$work/downgrade.log" 2>&1; then fail "apt put the older package over the newer"; fi
[ "$(in_root dpkg-query -W -f '${Version}' plektra)" = 99.0.0 ] || fail "the older package replaced the newer"
echo "update: offered $newdeb over $(basename "$deb"), installed it; the older one was refused"

# What the user has by now (their files and what Plektra wrote for them) stays through removal.
user_files >"$work/user-before"
grep -q 'Downloads/ALDOR Software Update/plektra_9.9.9_amd64.deb' "$work/user-before" || fail "the user's download is gone"
in_root apt-get remove -y -qq plektra >"$work/remove.log" 2>&1 || { tail -n 30 "$work/remove.log" >&2; fail "apt remove failed"; }
in_root test ! -e /usr/lib/plektra/Plektra || fail "apt remove left the program"
in_root test ! -e /usr/bin/plektra || fail "apt remove left the command"
in_root apt-get purge -y -qq plektra >"$work/purge.log" 2>&1 || { tail -n 30 "$work/purge.log" >&2; fail "apt purge failed"; }
snapshot >"$work/after"
user_files >"$work/user-after"

if ! diff -u "$work/before" "$work/after" >"$work/left"; then
  cat "$work/left" >&2
  fail "the root differs after purge (above: - gone, + left behind)"
fi
in_root test ! -e /var/log/plektra || fail "purge left the driver's logs"
in_root test ! -e /var/lib/dpkg/info/plektra.list || fail "dpkg still knows the package's files"
diff -u "$work/user-before" "$work/user-after" >&2 || fail "the user's own files changed"
echo "chroot install, start, remove and purge: fine ($(wc -l <"$work/before") paths compared)"
