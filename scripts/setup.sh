#!/usr/bin/env bash
# Installs everything the build, the demo and the tests need, from Debian's packages.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev
  zlib1g-dev nlohmann-json3-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # the Mac build's checks: clang for an Apple target against GNUstep's headers and LLVM's libc++
  # headers, llvm-nm for the objects' symbols, and Node.js for the bridge's page-side scripts
  clang-16 libgnustep-gui-dev libc++-16-dev libc++abi-16-dev llvm-16 nodejs
  # demo and end-to-end tests: a display, a window manager, a session bus, input and screenshots
  xvfb xauth openbox dbus dbus-x11 xdotool x11-utils imagemagick dunst
  # the Wayland session of the window-state tests
  weston
  fonts-dejavu-core
  desktop-file-utils
  # the Debian package and its checks
  dpkg-dev lintian appstream man-db
  # the demo's panel, which shows the tray icon and opens its menu
  xfce4-panel xfconf
  python3 python3-pil python3-gi gir1.2-atspi-2.0 at-spi2-core libglib2.0-bin openssl ca-certificates
  # the icon checks render the scalable icon with the desktop's own SVG loader
  gir1.2-gdkpixbuf-2.0 librsvg2-common
  # the end-to-end tests' stand-in session manager; chattr for a folder even root cannot write
  python3-dbus e2fsprogs
  # spelling while typing: a dictionary for WebKit's spell checker (enchant, through hunspell), the
  # English one it falls back to
  hunspell-en-us
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
