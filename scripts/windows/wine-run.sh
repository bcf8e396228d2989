#!/usr/bin/env bash
# Runs one Windows program under Wine with a watchdog, so that nothing (a message box, a dialog,
# a dead lock) can hang a test run or CI. Past the time limit the program's whole process group
# is killed (TERM, then KILL 5 s later), then the prefix's wineserver with everything it still
# runs, and the run fails with exit status 124 and a message saying so.
#   scripts/windows/wine-run.sh [--timeout SECONDS] [--prefix DIR] [--keep-server] PROGRAM [ARG...]
# --prefix defaults to $WINEPREFIX and is made on first use. --keep-server leaves the wineserver
# to the other runs sharing it (parallel ctest): only this run's process group is killed.
# The exit status is the program's own otherwise.
set -uo pipefail
here=$(dirname "$0")
source "$here/wine-env.sh"
limit=300 prefix=${WINEPREFIX:-} keepServer=0
while [ $# -gt 0 ]; do
  case $1 in
    --timeout) limit=$2; shift 2 ;;
    --prefix) prefix=$2; shift 2 ;;
    --keep-server) keepServer=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: wine-run.sh [--timeout S] [--prefix DIR] [--keep-server] PROGRAM [ARG...]" >&2; exit 2; }
[ -n "$prefix" ] || { echo "wine-run.sh: no prefix (--prefix DIR or WINEPREFIX)" >&2; exit 2; }
mkdir -p "$prefix"
wine_environment "$(cd "$prefix" && pwd)"
wine_prefix_ready "$WINEPREFIX" || { echo "wine-run.sh: wineboot failed in $WINEPREFIX" >&2; exit 1; }

# A server that outlives each program by a few seconds: the next run starts in a fraction of a
# second instead of a whole one (when a server runs already this does nothing).
wineserver --persistent=10 >/dev/null 2>&1

# timeout(1) makes its own process group and signals all of it, so the children Wine starts for
# the program go with it.
timeout --kill-after=5 "$limit" wine "$@"
status=$?
if [ $status -eq 124 ] || [ $status -eq 137 ]; then
  echo "wine-run.sh: $1 did not finish within $limit s (a dialog waiting or a hang): killed" >&2
  [ $keepServer -eq 1 ] || wineserver --kill
  exit 124
fi
exit $status
