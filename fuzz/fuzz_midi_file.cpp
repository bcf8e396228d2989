// Standard MIDI Files from outside: parsing must never read past the bytes or hang, and the
// position queries of a parsed file must stay finite along the whole song.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "host/lib/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MidiFile file;
  if (!file.parse(data, size)) return 0;
  double length = file.lengthSeconds();
  if (!(length >= 0.0)) abort();
  double previous = -1.0;
  for (const MidiEvent& event : file.events()) {
    if (event.seconds < previous || event.status < 0x80 || event.status >= 0xf0) abort();
    previous = event.seconds;
  }
  if (std::isfinite(length)) {
    for (int step = 0; step <= 16; ++step) {
      double at = length * step / 16.0;
      double ppq = file.ppqAt(at);
      if (!std::isfinite(file.tempoAt(at)) || !std::isfinite(ppq) ||
          !std::isfinite(file.barStartAt(ppq)))
        abort();
    }
  }
  return 0;
}
