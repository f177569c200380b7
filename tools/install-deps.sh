#!/usr/bin/env bash
# Installs what Dunmarrow needs to build and to run its tests on Debian 12.
set -euo pipefail
packages=(
  # build
  cmake ninja-build g++ python3 unicode-data pkg-config
  # the file manager over the session bus (GIO's D-Bus client)
  libglib2.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libfmt-dev libjemalloc-dev
  # thumbnails: libjpeg-turbo's scaled decoding, libwebp, gdk-pixbuf for the other kinds (zlib
  # for the tests' hand-made PNG headers)
  libjpeg62-turbo-dev libwebp-dev libgdk-pixbuf-2.0-dev zlib1g-dev
  # the thumbnail bench compares with djpeg
  libjpeg-turbo-progs
  # test oracles and image builders
  sleuthkit gdisk fdisk dosfstools mtools ntfs-3g exfatprogs exfat-fuse fuse3 libfuse3-dev attr
  # foreign file systems the analysis names by their signatures
  btrfs-progs xfsprogs
  gddrescue testdisk python3-pil util-linux e2fsprogs xz-utils gzip tar kmod
  # show_path against a stand-in file manager on a private session bus
  dbus-daemon dbus-session-bus-common
  # deep search: real files of the carved families
  imagemagick webp sox ffmpeg
  # the page's browser tests: Debian's chromium, and a Japanese font for its pictures
  chromium fonts-noto-cjk
  # the window: GTK 3, WebKitGTK 4.1, the page stored with brotli; its tests under Xvfb with a
  # window manager, driven through WebKitWebDriver, answered with xdotool
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev python3-brotli
  # the web process's sandbox: it decodes the disk's pictures inside bubblewrap's namespaces,
  # its D-Bus traffic filtered by xdg-dbus-proxy
  bubblewrap xdg-dbus-proxy
  xvfb xauth openbox webkit2gtk-driver xdotool x11-utils
)
# The page is built with Node.js and npm; Debian's own are used only where no node is installed.
if ! command -v node >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
