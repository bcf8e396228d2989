#!/usr/bin/env bash
# The Windows checks after `make windows`, all under headless Wine in one prefix
# (build-win64/wine-prefix), each step timed:
#  1. the test suite's Windows build (x86_64) and its run, every suite one ctest entry;
#  2. the cross checks of both DLLs against the Linux build (scripts/windows/cross-check.sh);
#  3. the editor of both DLLs in a window under Xvfb, clicked (scripts/windows/editor-under-wine.sh).
# The whole suite runs on x86_64 only: it tests the sources, which are the same for both; what
# differs on i686 (calling convention, undecorated exports, 32-bit pointers in the VST records,
# SSE arithmetic) is what the cross checks and the editor check hold through the binary interface.
#   scripts/windows/check.sh [LINUX_BUILD]     (JOBS: parallel jobs, default nproc)
set -uo pipefail
cd "$(dirname "$0")/../.."
linux=${1:-build}
jobs=${JOBS:-$(nproc)}
source scripts/windows/wine-env.sh
wine_environment "$PWD/build-win64/wine-prefix"

start=$SECONDS
failed=()
step() { printf '\n--- %s (%ds)\n' "$1" $((SECONDS - start)); }
run() {  # name, command...
  local name=$1
  shift
  "$@" || failed+=("$name")
}

step "wine prefix"
wine_prefix_ready "$WINEPREFIX" || { echo "wineboot failed in $WINEPREFIX"; exit 1; }
# One prefix for both builds: a second would cost another wineboot.
[ -e build-win32/wine-prefix ] || ln -s ../build-win64/wine-prefix build-win32/wine-prefix

step "test suite: build (x86_64)"
cmake -S . -B build-win64 -DORBEX_TESTS=ON >/dev/null &&
  cmake --build build-win64 -j "$jobs" >/dev/null || { echo "the test suite does not build"; exit 1; }
# The settings probe of the i686 build, for its cross check (its suite is not built).
cmake -S . -B build-win32 -DORBEX_TESTS=ON >/dev/null &&
  cmake --build build-win32 -j "$jobs" --target orbex-settings-probe >/dev/null ||
  { echo "the i686 settings probe does not build"; exit 1; }

step "test suite: run (x86_64, under Wine)"
(cd build-win64 && ctest -j "$jobs" --output-on-failure --timeout 900) | tr -d '\r' ||
  failed+=("test suite")

step "cross checks (i686, x86_64)"
run "cross checks" scripts/windows/cross-check.sh "$linux" build-win64 build-win32

step "editor under Wine (i686, x86_64)"
# The server of the headless runs goes first: the editor's windows need one that sees the display.
wineserver --kill
wineserver --wait
for build in build-win32 build-win64; do
  echo "$build"
  run "editor check $build" scripts/windows/editor-under-wine.sh "$build"
done
wineserver --kill

step "done"
if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all Windows checks passed"
