#!/bin/bash
# cmake --install into a temporary prefix, then the Debian package: the files each holds, its
# dependencies from dpkg-shlibdeps and its maintainer scripts. Nothing is installed on this system.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/plektra lib/plektra/Plektra lib/plektra/plekdrvd lib/plektra/PKInstallDriver lib/plektra/PKQuitExec "lib/plektra/ALDOR Software Update" \
         lib/plektra/InitPlek lib/plektra/PKExec etc/xdg/autostart/org.marlow.Plektra.PKExec.desktop \
         lib/plektra/libHarve.so lib/plektra/libSubin.so lib/plektra/Plekdrv.inf lib/plektra/PlekWDM.inf \
         lib/plektra/70-plektra.rules lib/plektra/plekdrvd.socket lib/plektra/plekdrvd.service lib/plektra/initplek.service \
         share/applications/org.marlow.Plektra.desktop share/metainfo/org.marlow.Plektra.metainfo.xml \
         share/icons/hicolor/16x16/apps/plektra.png share/icons/hicolor/256x256/apps/plektra.png share/plektra/installed-product share/polkit-1/actions/org.marlow.plektra.policy share/doc/plektra/copyright; do
  [ -e "$prefix/$f" ] || fail "cmake --install left out $f"
done
# The guides the Help menu opens, where the installed program looks for them.
guides="Plektra_OM_E Plektra_ISG_E"
for letter in E G F J S; do guides="$guides Plektra_FX_$letter Plektra_Shortcut_$letter"; done
for g in $guides; do
  [ -s "$prefix/share/plektra/Manuals/$g.pdf" ] || fail "cmake --install left out the guide $g.pdf"
done
grep -qx "Location=$prefix/lib/plektra" "$prefix/share/plektra/installed-product" || fail "the manifest names another folder"
grep -q "ExecStart=$prefix/lib/plektra/plekdrvd " "$prefix/lib/plektra/plekdrvd.service" || fail "the service names another daemon"

# The menu entry's Exec line starts the installed program through the command: a stand-in here.
mv "$prefix/lib/plektra/Plektra" "$prefix/lib/plektra/Plektra.real"
printf '#!/bin/sh\necho started "$@" > "%s/started"\n' "$work" > "$prefix/lib/plektra/Plektra"
chmod 755 "$prefix/lib/plektra/Plektra"
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/org.marlow.Plektra.desktop" | sed 's/ %F//')
PATH="$prefix/bin:$PATH" $exec_line song.mp3
grep -qx "started song.mp3" "$work/started" || fail "the menu entry did not start Plektra"

# The installed driver installer with its library, on a folder standing in for the system's root:
# files, enablement links and the version value land there, and udev is left alone.
sysroot=$work/sysroot
if [ "$(id -u)" = 0 ]; then
  PLEKTRA_SETUP_ROOT=$sysroot "$prefix/lib/plektra/PKInstallDriver" --system || fail "PKInstallDriver --system failed"
  [ -e "$sysroot/etc/udev/rules.d/70-plektra.rules" ] || fail "no udev rule under the root"
  [ -L "$sysroot/etc/systemd/user/sockets.target.wants/plekdrvd.socket" ] || fail "the socket unit was not enabled"
  grep -q 'name="DriverVersion" type="dword" data="50397440"' "$sysroot/etc/plektra/MachineRegistry.xml" || fail "no DriverVersion"
  PLEKTRA_SETUP_ROOT=$sysroot "$prefix/lib/plektra/PKInstallDriver" --remove || fail "PKInstallDriver --remove failed"
  [ ! -e "$sysroot/etc/udev/rules.d/70-plektra.rules" ] || fail "the udev rule stayed"
  [ ! -L "$sysroot/etc/systemd/user/sockets.target.wants/plekdrvd.socket" ] || fail "an enablement link stayed"
else
  echo "not root: the driver installer's system steps were not run" >&2
fi

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/plektra_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/plektra ./usr/lib/plektra/Plektra ./usr/lib/plektra/PKInstallDriver ./usr/lib/plektra/libHarve.so \
         ./usr/share/applications/org.marlow.Plektra.desktop ./usr/share/plektra/installed-product ./usr/share/polkit-1/actions/org.marlow.plektra.policy ./usr/share/doc/plektra/copyright; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
for g in $guides; do
  grep -q " ./usr/share/plektra/Manuals/$g.pdf\$" <<<"$contents" || fail "the package lacks the guide $g.pdf"
done
info=$(dpkg-deb -I "$deb")
grep -q "^ Depends: .*libc6" <<<"$info" || fail "no shared-library dependencies in the package"
dpkg-deb -e "$deb" "$work/control"
grep -q "PKInstallDriver --system" "$work/control/postinst" || fail "postinst does not install the driver"
grep -q "PKInstallDriver --remove" "$work/control/prerm" || fail "prerm does not remove the driver"
dpkg-deb -x "$deb" "$work/root"
grep -qx "Location=/usr/lib/plektra" "$work/root/usr/share/plektra/installed-product" || fail "the package's manifest names another folder"
grep -q "ExecStart=/usr/lib/plektra/plekdrvd " "$work/root/usr/lib/plektra/plekdrvd.service" || fail "the package's service names another daemon"
echo "install and package: fine"
