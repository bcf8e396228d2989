#!/usr/bin/env bash
# Installs what the Windows builds and their checks need, only when some of it is missing: the
# mingw-w64 cross-compilers for i686 and x86_64 (posix threads) and Wine for both word sizes
# (wine32 needs the i386 architecture). Exits 0 when everything is there; when something cannot
# be installed it says what and exits 2, so CI skips the Windows step with that message.
set -uo pipefail
packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine32:i386 wine64)
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing for the Windows builds: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386 || { echo "cannot add the i386 architecture"; exit 2; }
fi
$sudo apt-get update -qq || echo "apt-get update failed; trying the installed lists"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
still=()
for p in "${missing[@]}"; do installed "$p" || still+=("$p"); done
if [ ${#still[@]} -ne 0 ]; then
  echo "cannot install ${still[*]}: the Windows builds and their checks are skipped"
  exit 2
fi
