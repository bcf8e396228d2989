#!/usr/bin/env bash
# The Windows builds against the Linux build, through the binary interface, under Wine:
#  - info: orbex-render.exe --info (the DLL loaded by our host) prints what the Linux build
#    prints: name, vendor, flags, counts, every parameter's name, label and display, also with a
#    factory program of each folder loaded (other displays than the defaults);
#  - demo: the demo song rendered by orbex-render.exe with a fixed random seed is the Linux
#    render's, sample for sample within -100 dB (orbex-wav-compare);
#  - chunks and FXP files: a bank chunk and an FXP program saved by the Linux build load in the
#    Windows build, which saves them again as the Linux build does (an FXP program as the same
#    bytes), and the reverse;
#  - settings: a value one process writes to the registry (the product's key) is read by the
#    next, after the wineserver has ended (so it was stored in the prefix), and a plug-in
#    instance leaves its output counts there at close for the next process to read.
#   scripts/windows/cross-check.sh LINUX_BUILD WINDOWS_BUILD...
# A Windows build folder holds Orbex.dll, host/orbex-render.exe and (for the settings check)
# tests/orbex-settings-probe.exe. Wine runs in $WINEPREFIX, else in the first Windows build's
# wine-prefix. Every failure is listed; the exit status is 1 when any check failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
[ $# -ge 2 ] || { echo "usage: cross-check.sh LINUX_BUILD WINDOWS_BUILD..."; exit 2; }
linux=$(cd "$1" && pwd)
shift
source "$here/wine-env.sh"
wine_environment "${WINEPREFIX:-$(cd "$1" && pwd)/wine-prefix}"
wine_prefix_ready "$WINEPREFIX" || { echo "wineboot failed in $WINEPREFIX"; exit 1; }

render="$linux/host/orbex-render"
compare="$linux/tests/orbex-wav-compare"
factory="$linux/OrbexFx/DemoFx"
for needed in "$render" "$compare" "$factory/Init.fxp"; do
  [ -e "$needed" ] || { echo "no $needed: build the Linux build first"; exit 1; }
done
scratch=$(mktemp -d)
trap '[ -n "${ORBEX_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT

failed=0
pass() { echo "  ok: $*"; }
fail() { echo "  FAILED: $*"; failed=$((failed + 1)); }
# A Windows program through the watchdog: no run may hang the check.
windows() { "$here/wine-run.sh" --timeout 300 "$@"; }
# The output of --info without its first line, which names the plug-in's path.
info() { "$@" --info | tail -n +2 | tr -d '\r'; }

# One program of every folder of the factory library, and the top folder's first.
samplePrograms=()
while IFS= read -r -d '' folder; do
  first=$(find "$folder" -maxdepth 1 -name '*.fxp' | sort | head -n 1)
  [ -n "$first" ] && samplePrograms+=("$first")
done < <(find "$factory" -type d -print0)

demoParts=(--channel-program "1=$factory/Pad/String Machine.fxp"
           --channel-program "2=$factory/Bass/Finger Bass.fxp"
           --channel-program "3=$factory/Lead/Saw Solo.fxp")
"$render" --seed 1 --format float "${demoParts[@]}" "$top/demo/demo.mid" "$scratch/demo-linux.wav" \
  >/dev/null || { echo "the Linux render of the demo failed"; exit 1; }
sourceProgram="$factory/Bass/Finger Bass.fxp"
"$render" --program "$sourceProgram" --save-chunk "$scratch/linux.bank" \
  --save-program "$scratch/linux.fxp" &&
  "$render" --bank-chunk "$scratch/linux.bank" --save-chunk "$scratch/linux-again.bank" ||
  { echo "the Linux build saved no chunk"; exit 1; }

for build in "$@"; do
  build=$(cd "$build" && pwd)
  exe="$build/host/orbex-render.exe"
  name=$(basename "$build")
  echo "$name"
  [ -f "$exe" ] && [ -f "$build/Orbex.dll" ] || { fail "$name has no Orbex.dll or orbex-render.exe"; continue; }

  # Names, flags, parameters and displays.
  for program in "" "${samplePrograms[@]}"; do
    options=()
    [ -n "$program" ] && options=(--program "$program")
    what=${program:+ with ${program#"$factory/"}}
    if diff <(info "$render" "${options[@]}") <(info windows "$exe" "${options[@]}") \
      >"$scratch/info.diff"; then
      pass "--info$what"
    else
      fail "--info$what differs (< Linux, > Windows):"
      head -n 20 "$scratch/info.diff" | sed 's/^/      /'
    fi
  done

  # The demo song.
  if windows "$exe" --seed 1 --format float "${demoParts[@]}" "$top/demo/demo.mid" \
    "$scratch/demo-$name.wav" >/dev/null; then
    if result=$("$compare" "$scratch/demo-linux.wav" "$scratch/demo-$name.wav" -100); then
      pass "demo: $result"
    else
      fail "demo: $result"
    fi
  else
    fail "orbex-render.exe did not render the demo"
  fi

  # Chunks and FXP files both ways. A bank chunk holds the path of the program each instrument
  # last loaded (here the starter program beside the library, a different path on each system),
  # and loading one clears its edited marks, so a bank chunk is compared as what each build
  # saves after loading the same one; an FXP program holds neither and comes back as it went.
  windows "$exe" --bank-chunk "$scratch/linux.bank" --save-chunk "$scratch/$name-from-linux.bank"
  cmp -s "$scratch/linux-again.bank" "$scratch/$name-from-linux.bank" &&
    pass "a Linux bank chunk loads and saves as it does in the Linux build" ||
    fail "a Linux bank chunk saves differently after loading in $name"
  windows "$exe" --program "$sourceProgram" --save-chunk "$scratch/$name.bank" \
    --save-program "$scratch/$name.fxp"
  windows "$exe" --bank-chunk "$scratch/$name.bank" --save-chunk "$scratch/$name-again.bank"
  "$render" --bank-chunk "$scratch/$name.bank" --save-chunk "$scratch/linux-from-$name.bank"
  cmp -s "$scratch/$name-again.bank" "$scratch/linux-from-$name.bank" &&
    pass "its bank chunk loads and saves in the Linux build as it does in its own" ||
    fail "its bank chunk saves differently after loading in the Linux build"
  windows "$exe" --program "$scratch/linux.fxp" --save-program "$scratch/$name-from-linux.fxp"
  cmp -s "$scratch/linux.fxp" "$scratch/$name-from-linux.fxp" &&
    pass "a Linux FXP program loads and saves as the same bytes" ||
    fail "a Linux FXP program does not come back as the same bytes"
  "$render" --program "$scratch/$name.fxp" --save-program "$scratch/linux-from-$name.fxp"
  cmp -s "$scratch/linux.fxp" "$scratch/$name.fxp" &&
    cmp -s "$scratch/$name.fxp" "$scratch/linux-from-$name.fxp" &&
    pass "its FXP program is the Linux build's bytes and loads there as the same bytes" ||
    fail "its FXP program differs from the Linux build's or does not come back from it"

  # The registry: what one process writes, the next reads once the server has stored it. The
  # product's own key, in this build's throwaway prefix.
  probe="$build/tests/orbex-settings-probe.exe"
  if [ -f "$probe" ]; then
    forget() {
      windows reg delete 'HKLM\software\quirtel' /f /reg:64 >/dev/null 2>&1
      windows reg delete 'HKCU\software\quirtel' /f >/dev/null 2>&1
    }
    forget
    where=$(windows "$probe" where | tr -d '\r')
    value=$((RANDOM + 1))
    windows "$probe" write OrbexCrossCheck "$value"
    wineserver --wait
    read=$(windows "$probe" read OrbexCrossCheck | tr -d '\r')
    [ "$read" = "$value" ] && pass "a value written by one process is read by the next ($where)" ||
      fail "wrote $value to $where, the next process read '${read}'"
    windows "$exe" --info >/dev/null
    wineserver --wait
    stereo=$(windows "$probe" read OrbexStereoOuts | tr -d '\r')
    [ "$stereo" = "1" ] && pass "an instance leaves its output counts for the next process" ||
      fail "after an instance closed, OrbexStereoOuts reads '${stereo}', not 1"
    forget
  else
    fail "no $probe (build the Windows test programs)"
  fi
done

[ $failed -eq 0 ] || { echo "$failed cross checks failed"; exit 1; }
echo "all cross checks passed"
