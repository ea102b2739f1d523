# Sourced by the chroot tests: a throw-away Debian root made by debootstrap from the package sources
# this machine's apt uses, under <build>/packaging-root (the base kept, so only the first run waits
# for the mirror). These two tests alone fetch from outside the machine, and only from those sources.
# Expects `build`, `cache`, `fail` and `test_name` (the test's own folder prefix); sets `work`, `root`,
# `bind`, `in_root`, `start_display` and `drawn`, and ends the programs named by `xvfb` and `server`
# with the root on exit, on failure too.

skip_code=77 # the tests' SKIP_RETURN_CODE: no package source answers
x_session=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../scripts") # the program on an X server of its own (x_session.py)
skip() { echo "SKIP: $*" >&2; exit "$skip_code"; }
# The test run preloads a guard that refuses every outside host. debootstrap and apt are the
# fetches meant to leave the machine, so they run without it; so does every chroot, as the guard's
# file is not in the root (what starts there begins with `env -i` and an address on loopback).
unguarded() { env -u LD_PRELOAD "$@"; }
# (A program started in the background takes `env -u LD_PRELOAD` itself: through the function, $!
# would be the subshell's.)

# apt's own view of its sources (one-line lists, deb822 .sources, every file of sources.list.d):
# "URI|suite|component" for each configured Debian source of binary packages.
apt_sources() {
  unguarded apt-get indextargets --no-release-info --format '$(REPO_URI)|$(RELEASE)|$(COMPONENT)|$(TARGET_OF)' 2>/dev/null \
    | awk -F'|' '$4 == "deb" { print $1 "|" $2 "|" $3 }' | sort -u
}
# The proxy apt goes through, for debootstrap's downloads (it honours http_proxy, not apt's setting).
for scheme in http https; do
  var=${scheme}_proxy
  if [ -z "${!var:-}" ]; then
    proxy=$(apt-config dump --format '%v%n' "Acquire::$scheme::Proxy" 2>/dev/null | head -n1 || true)
    case $proxy in "" | DIRECT | false) ;; *) export "$var=$proxy" ;; esac
  fi
done
# The release the root is made of: this machine's own (the package is built here), then its sources'.
codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
sources=$(apt_sources)
[ -n "$sources" ] || skip "apt names no package source on this machine"
# Main suites only (no -updates, -security, -backports), this machine's release first.
suites=$(cut -d'|' -f2 <<<"$sources" | grep -v -- '-' | sort -u | awk -v c="$codename" '$0 == c { print; next } { rest = rest $0 "\n" } END { printf "%s", rest }')
mirror= suite=
for s in $suites; do
  for uri in $(awk -F'|' -v s="$s" '$2 == s { print $1 }' <<<"$sources"); do
    if unguarded wget -q -O /dev/null --timeout=30 --tries=1 "${uri%/}/dists/$s/Release"; then
      mirror=${uri%/} suite=$s
      break 2
    fi
    echo "no answer from ${uri%/} for $s" >&2
  done
done
[ -n "$mirror" ] || skip "none of apt's package sources answers: $(cut -d'|' -f1,2 <<<"$sources" | tr '|\n' ' ,' | sed 's/,$//')"
components=$(awk -F'|' -v u="$mirror/" -v s="$suite" '$1 == u && $2 == s { print $3 }' <<<"$sources" | paste -sd, -)
echo "package source: $mirror $suite ${components:-main}"

mkdir -p "$cache/archives"
cache=$(realpath "$cache") # the kernel names a chrooted program by its real path
# The download cache is shared by the chroot tests; one test at a time uses it.
exec 9>"$cache/lock"
flock 9

work=$(mktemp -d "$cache/$test_name.XXXXXX")
root=$work/root
xvfb=
mounts=()
server=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  # Whatever the test started inside the root (the program, its daemon) goes with it.
  local p i
  for p in /proc/[0-9]*; do
    [ -n "${root:-}" ] && [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null || true; done
  # Never delete through a mount that is still there: it would reach the machine's own files.
  if grep -q " $work/" /proc/mounts; then
    echo "left $work in place: something is still mounted under it" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT

tarball=$cache/$suite-minbase.tgz
base=$cache/$suite-base.tar
if [ ! -s "$base" ]; then
  if [ ! -s "$tarball" ]; then
    unguarded debootstrap --variant=minbase ${components:+--components="$components"} --make-tarball="$work/minbase.tgz" \
      "$suite" "$work/tarball-work" "$mirror" >"$work/debootstrap.log" 2>&1 \
      || { tail -n 20 "$work/debootstrap.log" >&2; fail "debootstrap could not fetch $suite from $mirror"; }
    mv "$work/minbase.tgz" "$tarball"
  fi
  unguarded debootstrap --variant=minbase --unpack-tarball="$tarball" "$suite" "$work/base-work" "$mirror" >"$work/debootstrap.log" 2>&1 \
    || { tail -n 20 "$work/debootstrap.log" >&2; fail "debootstrap could not make the root"; }
  tar -C "$work/base-work" -cf "$work/base.tar" . && mv "$work/base.tar" "$base"
  rm -rf --one-file-system "$work/base-work" "$work/tarball-work"
fi

mkdir -p "$root"
tar -C "$root" -xf "$base"
# The root's apt uses the machine's own sources, their keys and the way apt reaches them.
rm -f "$root/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  cp "$f" "$root$f"
  for key in $(sed -n 's/.*[Ss]igned-[Bb]y[:=][[:space:]]*\(\/[^] ,]*\).*/\1/p' "$f"); do
    [ -f "$key" ] && [ ! -e "$root$key" ] && { mkdir -p "$(dirname "$root$key")"; cp "$key" "$root$key"; }
  done
done
apt-config dump --format '%f "%v";%n' Acquire::http::Proxy Acquire::https::Proxy Acquire::Check-Valid-Until Acquire::Check-Date 2>/dev/null \
  | grep -v '^[^ ]* "";$' >"$root/etc/apt/apt.conf.d/98machine" || true
bind() { mkdir -p "$root$2"; mount --bind "$1" "$root$2"; mounts+=("$root$2"); }
bind /proc /proc
bind /dev /dev
bind "$cache/archives" /var/cache/apt/archives
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Services are not started inside a throw-away root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/99keep"
in_root() { unguarded chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }

# A private X server whose socket the root shares: sets `display` and `xvfb`.
start_display() {
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.2; done
  bind /tmp/.X11-unix /tmp/.X11-unix
}

# A window is mapped a while before it paints itself, and a click shows a while after it: waits
# until the screen within `window` reads the same twice in a row and is not one colour, and, given
# an earlier picture, differs from it there. Keeps the screen at `file`; fails at the shared deadline.
drawn() { # window file [earlier]
  local geometry
  geometry=$(DISPLAY=":$display" xdotool getwindowgeometry --shell "$1") || return 1
  DISPLAY=":$display" /usr/bin/python3 - "$x_session" "$geometry" "$2" "${3:-}" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import x_session as rp
from PIL import Image

g = dict(line.split("=", 1) for line in sys.argv[2].split())
x, y = int(g["X"]), int(g["Y"])
box = (x, y, x + int(g["WIDTH"]), y + int(g["HEIGHT"]))
earlier = Image.open(sys.argv[4]).convert("RGB") if sys.argv[4] else None
shows = lambda shot: shot.crop(box).getcolors(1) is None and (earlier is None or rp.changed_box(earlier, shot, box) is not None)
sys.exit(0 if rp.settled_shot(dict(os.environ), sys.argv[3], box, shows, or_none=True) else 1)
PY
}
