#!/usr/bin/env bash
# Installs the Debian packages Joinwright needs to build, run and test, skipping those already present.
# Usage: scripts/setup.sh [--test]   (--test adds what the test suite needs: Xvfb, the format and lint
# tools, and the validators of the desktop entry and the software-centre metainfo)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri
  libglm-dev nlohmann-json3-dev libimgui-dev libstb-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  xdg-utils
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(xvfb xauth clang-format clang-tidy desktop-file-utils appstream)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
