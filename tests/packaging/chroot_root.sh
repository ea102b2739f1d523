# Sourced by the chroot tests: a throw-away Debian 12 root made by debootstrap from this machine's
# Debian mirror, under <build>/packaging-root (kept, so only the first run waits for the mirror).
# Expects `build`, `cache` and `fail`; sets `work`, `root`, `bind`, `in_root` and `start_display`, and
# ends the programs named by `xvfb` and `server` with the root on exit.

# The machine's own Debian mirror, from its apt sources (deb822 or one-line form).
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v -- '-security' | head -n1 || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

mkdir -p "$cache/archives"
cache=$(realpath "$cache") # the kernel names a chrooted program by its real path
tarball=$cache/bookworm-minbase.tgz
base=$cache/bookworm-base.tar
if [ ! -s "$base" ]; then
  if [ ! -s "$tarball" ]; then
    debootstrap --variant=minbase --make-tarball="$tarball.part" bookworm "$cache/tarball-work" "$mirror" \
      || fail "debootstrap could not fetch bookworm from $mirror"
    mv "$tarball.part" "$tarball"
  fi
  rm -rf "$cache/base-work"
  debootstrap --variant=minbase --unpack-tarball="$tarball" bookworm "$cache/base-work" "$mirror" >"$cache/debootstrap.log" 2>&1 \
    || { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap could not make the root"; }
  tar -C "$cache/base-work" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$cache/base-work"
fi

work=$(mktemp -d "$cache/run.XXXXXX")
root=$work/root
xvfb=
mounts=()
server=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null || true; done
  # Never delete through a mount that is still there: it would reach the machine's own files.
  if grep -q " $work/" /proc/mounts; then
    echo "left $work in place: something is still mounted under it" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
mkdir -p "$root"
tar -C "$root" -xf "$base"
bind() { mkdir -p "$root$2"; mount --bind "$1" "$root$2"; mounts+=("$root$2"); }
bind /proc /proc
bind /dev /dev
bind "$cache/archives" /var/cache/apt/archives
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Services are not started inside a throw-away root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/99keep"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }

# A private X server whose socket the root shares: sets `display` and `xvfb`.
start_display() {
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.2; done
  bind /tmp/.X11-unix /tmp/.X11-unix
}
