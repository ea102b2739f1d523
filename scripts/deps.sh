#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need. Quiet and quick when
# everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  juce-modules-source
  libcurl4-openssl-dev libjack-jackd2-dev jackd2
  librubberband-dev rubberband-cli libavformat-dev libavcodec-dev libswresample-dev libavutil-dev ffmpeg
  libcdio-dev libcdio-paranoia-dev libcdio-utils
  libsecret-1-dev libsecret-tools gnome-keyring dbus-daemon libssl-dev
  libudev-dev libusb-1.0-0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils imagemagick xdotool fonts-dejavu-core
  sox python3 python3-numpy python3-scipy libxml2-utils xdg-utils xdg-user-dirs coreutils e2fsprogs locales
  libsoxr-dev libsamplerate0-dev libfftw3-dev python3-mutagen sndfile-programs
  libasound2-dev libasound2-plugins
  liblilv-dev calf-plugins guitarix-lv2
  atomicparsley libtag1-dev
  python3-pil fonts-liberation2 fonts-noto-cjk pngcheck
  cuetools faketime cd-paranoia
  python3-soundfile libsndfile1-dev
  python3-lxml
  python3-reportlab poppler-utils
  tesseract-ocr tesseract-ocr-eng tesseract-ocr-jpn tesseract-ocr-deu
  desktop-file-utils appstream lintian
  openbox
  xxd
  xclip
  tesseract-ocr tesseract-ocr-eng
  libglib2.0-dev gsettings-desktop-schemas
  libdbus-1-dev python3-dbus python3-gi dbus-bin
  trayer libx11-dev
  debootstrap
  strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
