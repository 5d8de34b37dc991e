#!/bin/sh
# Installs the Debian packages the build needs, only when some are missing.
set -eu

packages="
  build-essential
  clang
  lld
  libclang-rt-14-dev
  cmake
  ninja-build
  ccache
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libssl-dev
  zlib1g-dev
  liblzo2-dev
  qt6-base-dev
  qt6-base-private-dev
  qt6-declarative-dev
  qt6-quick3d-dev
  qt6-shadertools-dev
  qt6-shader-baker
  qml6-module-qtqml
  qml6-module-qtqml-models
  qml6-module-qtqml-workerscript
  qml6-module-qtquick
  qml6-module-qtquick-window
  qml6-module-qtquick-templates
  qml6-module-qtquick-controls
  qml6-module-qtquick-layouts
  qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes
  qml6-module-qt-labs-folderlistmodel
  qml6-module-quick3d
  qml6-module-qttest
  fonts-dejavu-core
  fonts-symbola
  xvfb
  xauth
  libgl1-mesa-dri
  mesa-vulkan-drivers
  lldb
  python3-lldb
  bsdutils
"

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
else
  as_root="sudo"
fi

echo "Installing:$missing"
$as_root apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing
