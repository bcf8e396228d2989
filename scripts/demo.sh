#!/usr/bin/env bash
# The main job of a fresh checkout: the demo song rendered through the built plug-in, each of its
# three parts (chords on MIDI channel 1, bass on 2, melody on 3) played by its own instance with
# a program of the factory library, mixed into out/demo.wav; and pictures of the editor's two
# pages in out/editor-main.png and out/editor-second.png.
set -euo pipefail
build=${1:-build}
library="$build/OrbexFx/DemoFx"
mkdir -p out
"$build"/host/orbex-render \
  --channel-program "1=$library/Pad/String Machine.fxp" \
  --channel-program "2=$library/Bass/Finger Bass.fxp" \
  --channel-program "3=$library/Lead/Saw Solo.fxp" \
  demo/demo.mid out/demo.wav
# The editor's two pages, drawn offscreen.
"$build"/host/orbex-render --snapshot out/editor-main.png
"$build"/host/orbex-render --snapshot out/editor-second.png --page 2
