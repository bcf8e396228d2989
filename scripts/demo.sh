#!/usr/bin/env bash
# The main job of a fresh checkout: show the built plug-in through the command-line host.
set -euo pipefail
build=${1:-build}
"$build"/host/orbex-render --info "$build"/Orbex.so
