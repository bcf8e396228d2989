#!/usr/bin/env bash
# Installs the Linux hosts whose own plug-in scanners check Orbex.so (scripts/check-hosts.sh):
# Ardour, Qtractor and MusE. Only what is missing; a host whose package cannot be installed is
# left out here and skipped by the check, which says so.
set -uo pipefail
hosts=(ardour qtractor muse)
missing=()
for p in "${hosts[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing hosts: ${missing[*]}"
$sudo apt-get update -qq || echo "apt-get update failed; trying the installed lists"
for p in "${missing[@]}"; do
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$p" \
    >/dev/null || echo "could not install $p"
done
exit 0
