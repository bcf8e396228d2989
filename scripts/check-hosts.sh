#!/usr/bin/env bash
# Real Linux hosts' own scanners load the built Orbex.so, and what each host reports is checked:
# Ardour (its VST scanner's cache and its headless Lua session), Qtractor (its plug-in scanner's
# line) and MusE (its plug-in scanner's cache file). Orbex must show as an instrument named
# "Orbex" with 60 parameters wherever the host tells that. A host that is not installed is
# skipped with a message; a host that rejects Orbex fails the run.
#   scripts/check-hosts.sh [BUILD]
set -uo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
library="$(cd "$build" && pwd)/Orbex.so"
[ -f "$library" ] || { echo "no $library: build first"; exit 1; }

scratch=$(mktemp -d)
trap '[ -n "${ORBEX_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT
# A folder holding only Orbex.so, named by the hosts' VST path variables.
mkdir -p "$scratch/vst"
cp "$library" "$scratch/vst/Orbex.so"
# Ardour stamps its cache entry with the scan's time in whole seconds and takes an entry that is
# not newer than the library as stale, so the copy is dated a minute back: a scan in the same
# second would otherwise never count.
touch -d "@$(( $(date +%s) - 60 ))" "$scratch/vst/Orbex.so"
export VST_PATH="$scratch/vst" LXVST_PATH="$scratch/vst"
# The hosts keep their caches and settings in the scratch folder, not the user's home.
export HOME="$scratch/home" XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
plugin="$scratch/vst/Orbex.so"

failed=0 checked=0 skipped=0
pass() { echo "  ok: $*"; }
fail() { echo "  FAILED: $*"; failed=$((failed + 1)); }
skip() { echo "  skipped: $*"; skipped=$((skipped + 1)); }
expect() {  # what, found, wanted
  if [ "$2" = "$3" ]; then pass "$1 = $2"; else fail "$1 is '$2', expected '$3'"; fi
}

echo "Ardour"
# The newest Ardour installed: its library folder holds the scanner, ardourN-lua runs sessions.
ardourLibs=$(ls -d /usr/lib/ardour[0-9]* 2>/dev/null | sort -V | tail -n 1)
scanner="$ardourLibs/ardour-vst-scanner"
lua="ardour${ardourLibs##*/ardour}-lua"
if [ -z "$ardourLibs" ] || [ ! -x "$scanner" ] || ! command -v "$lua" >/dev/null; then
  skip "Ardour is not installed (package ardour)"
else
  checked=$((checked + 1))
  # The scanner Ardour runs for each VST 2 library; it writes its finding to a cache file.
  LD_LIBRARY_PATH="$ardourLibs" timeout 120 "$scanner" -f "$plugin" >"$scratch/ardour-scan.log" 2>&1
  cache=$(find "$XDG_CACHE_HOME" -name '*.v2i' | head -n 1)
  if [ -z "$cache" ]; then
    fail "the scanner wrote no cache entry"; cat "$scratch/ardour-scan.log"
  else
    info=$(grep -o '<VST2Info [^>]*>' "$cache")
    field() { sed -n "s/.* $1=\"\([^\"]*\)\".*/\1/p" <<<"$info"; }
    expect "scanner cache name" "$(field name)" "Orbex"
    expect "scanner cache is_instrument" "$(field is_instrument)" "1"
    expect "scanner cache category" "$(field category)" "Instrument"
  fi
  # The scanner does not count parameters: a headless session instantiates Orbex for that.
  ORBEX_ARDOUR_SESSION="$scratch/ardour-session" timeout 300 \
    "$lua" "$top/scripts/hosts/ardour-orbex.lua" >"$scratch/ardour-lua.log" 2>&1
  line=$(grep '^ARDOUR-ORBEX ' "$scratch/ardour-lua.log" | tail -n 1)
  if [ -z "$line" ] || [[ "$line" == *error=* ]]; then
    fail "the Lua session did not load Orbex: ${line:-no report}"; tail -n 20 "$scratch/ardour-lua.log"
  else
    value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }
    expect "session plug-in name" "$(value name)" "Orbex"
    expect "session is_instrument" "$(value instrument)" "true"
    expect "session parameter count" "$(value params)" "60"
  fi
fi

echo "Qtractor"
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
if [ ! -x "$scanner" ]; then
  skip "Qtractor is not installed (package qtractor)"
else
  checked=$((checked + 1))
  # Qtractor feeds its scanner "TYPE:file" lines and reads one line back per plug-in:
  # VST|name|audio ins:outs|MIDI ins:outs|parameters:0|flags|file|index|id. It counts an
  # instrument as a plug-in with a MIDI input (the synth flag or receiving MIDI events).
  line=$(echo "VST:$plugin" | QT_QPA_PLATFORM=offscreen timeout 120 "$scanner" 2>"$scratch/qtractor.log" |
         grep '^VST|' | head -n 1)
  if [ -z "$line" ]; then
    fail "the scanner reported no plug-in"; cat "$scratch/qtractor.log"
  else
    IFS='|' read -r _ name audio midi params _ <<<"$line"
    expect "scanner name" "$name" "Orbex"
    expect "scanner audio ins:outs" "$audio" "0:2"
    expect "scanner MIDI inputs" "${midi%%:*}" "1"
    expect "scanner parameter count" "${params%%:*}" "60"
  fi
fi

echo "MusE"
if ! command -v muse_plugin_scan >/dev/null; then
  skip "MusE is not installed (package muse)"
else
  checked=$((checked + 1))
  # MusE scans each library in this helper with the plug-in type (16: Linux VST) and writes the
  # finding to the cache file it is given (which must exist), ports included with -p.
  cache="$scratch/muse-cache.xml"
  : >"$cache"
  QT_QPA_PLATFORM=offscreen timeout 120 muse_plugin_scan -t 16 -f "$plugin" -o "$cache" -p \
    >"$scratch/muse.log" 2>&1
  tag() { sed -n "s:.*<$1>\(.*\)</$1>.*:\1:p" "$cache" | head -n 1; }
  if ! grep -q '<plugin ' "$cache"; then
    fail "the scanner wrote no plug-in entry"; cat "$scratch/muse.log"
  else
    expect "scanner cache name" "$(tag name)" "Orbex"
    # The class is a bit set: 1 effect, 2 instrument.
    expect "scanner cache instrument class bit" "$(( $(tag class) & 2 ))" "2"
    expect "scanner cache control inputs" "$(tag ctlInports)" "60"
  fi
fi

echo "hosts: $checked checked, $skipped skipped, $failed failed checks"
[ "$failed" -eq 0 ]
