#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, only when some are missing.
set -euo pipefail
packages=(cmake g++ clang make pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          libsndfile1-dev libclang-rt-14-dev libcairo2-dev libx11-dev fonts-liberation
          fonts-dejavu-core xvfb xdotool libxres-dev)
packages+=(dpf-plugins-vst)  # foreign plug-ins the host tests load and render through
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
