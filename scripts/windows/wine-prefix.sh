#!/usr/bin/env bash
# Makes the Wine prefix of a Windows build folder (BUILD/wine-prefix) once; later calls do
# nothing. Prints the variables to run Wine in it by hand.
#   scripts/windows/wine-prefix.sh BUILD
set -euo pipefail
build=${1:?usage: wine-prefix.sh BUILD}
source "$(dirname "$0")/wine-env.sh"
mkdir -p "$build"
prefix="$(cd "$build" && pwd)/wine-prefix"
wine_environment "$prefix"
wine_prefix_ready "$prefix" || { echo "wineboot failed in $prefix"; exit 1; }
echo "export WINEPREFIX=$WINEPREFIX WINEDEBUG=$WINEDEBUG WINEDLLOVERRIDES='$WINEDLLOVERRIDES' ORBEX_NO_DIALOGS=1"
