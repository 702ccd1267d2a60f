#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Idempotent: when every package is
# already installed it installs nothing and does not touch the package lists.
#
# The Windows build needs the MinGW-w64 cross compilers with POSIX threads, zlib built for them,
# GoogleTest's sources, and Wine with its 32-bit part (wine32 is an i386 package, so that
# architecture is added first). Its window tests run under a virtual X server (xvfb); the picture of
# its main window is taken there with a window manager (openbox), found by its title (x11-utils)
# and saved by ImageMagick. Other jobs may use apt at the same time: every apt call waits for
# the package lock instead of failing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev googletest
  clang clang-format libclang-rt-dev
  dpkg-dev file lintian man-db desktop-file-utils shared-mime-info
  g++-mingw-w64-i686-posix libz-mingw-w64-dev wine wine32:i386
  xvfb openbox imagemagick x11-utils
)
if [[ "${QVX_GUI:-ON}" == "ON" ]]; then
  packages+=(qt6-base-dev fonts-liberation2)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
apt_get=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
"${apt_get[@]}" update -q
DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -q --no-install-recommends "${missing[@]}"
