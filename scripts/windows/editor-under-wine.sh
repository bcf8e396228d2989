#!/usr/bin/env bash
# The editor check of a Windows build: editor-under-wine.exe opens the built Orbex.dll's editor in
# a window of its own under Wine on a private headless X server (Xvfb), clicks on a switch, a list
# menu and its pop-up list, the zoom menu and an Escape come through the X server (xdotool;
# without it the program gives them with SendInput), and the program checks the automation, the
# edit bracket, the parameters, the pop-up window, the zoom and the drawn skin. A watchdog
# (wine-run.sh) ends a run that hangs. The window's picture before the click is kept as
# BUILD/editor-under-wine.bmp.
#   scripts/windows/editor-under-wine.sh BUILD
# BUILD: a Windows build folder with Orbex.dll and editor-under-wine.exe. Exit status: 0 passed,
# 1 failed, 124 watchdog, 2 usage or Wine or Xvfb missing. EDITOR_CHECK_TIMEOUT: seconds (120).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
build=${1:?usage: editor-under-wine.sh BUILD}
build=$(cd "$build" && pwd)
limit=${EDITOR_CHECK_TIMEOUT:-120}
for tool in wine Xvfb; do
  command -v $tool >/dev/null || { echo "editor-under-wine.sh: $tool is not installed" >&2; exit 2; }
done
for file in Orbex.dll editor-under-wine.exe; do
  [ -f "$build/$file" ] || { echo "editor-under-wine.sh: no $build/$file" >&2; exit 2; }
done

prefix="$build/wine-prefix"
wine_environment "$prefix"
wine_prefix_ready "$prefix" || { echo "editor-under-wine.sh: wineboot failed in $prefix" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A display of its own, on a number the server picks free.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "editor-under-wine.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$work/display")"

clickMode=()
command -v xdotool >/dev/null && clickMode=(--external-click)
[ ${#clickMode[@]} -eq 0 ] && echo "xdotool is not installed: the program clicks with SendInput"
# From inside the build folder, so Wine gets plain Windows names.
cd "$build"
"$here/wine-run.sh" --timeout "$limit" --prefix "$prefix" editor-under-wine.exe Orbex.dll \
  "${clickMode[@]}" --picture editor-under-wine.bmp >"$work/output" 2>&1 &
run=$!
if [ ${#clickMode[@]} -ne 0 ]; then
  # The program names each input it wants as a line "xdotool ARG...", and idles until it has
  # arrived; the run ends when the program does.
  done=0
  while kill -0 $run 2>/dev/null; do
    mapfile -t inputs < <(grep '^xdotool ' "$work/output" 2>/dev/null | tr -d '\r')
    while [ $done -lt ${#inputs[@]} ]; do
      read -r -a words <<<"${inputs[$done]}"
      xdotool "${words[@]:1}"
      done=$((done + 1))
    done
    sleep 0.1
  done
fi
wait $run
status=$?
tr -d '\r' <"$work/output" | grep -v '^xdotool '
exit $status
