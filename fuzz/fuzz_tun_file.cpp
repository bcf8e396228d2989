// TUN microtuning files: the bytes are the file's content, loaded through the tuning module as
// the editor's file control loads one. Whatever the content, the load ends, and every entry of
// the frequency table and every lookup stays a finite number.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/TempFolder.h"
#include "settings/TuningModule.h"

namespace {

struct Fixture {
  Fixture() {
    tuning.buildTable(&cell);
    // One file per process, rewritten for every input (parallel fuzzing jobs do not share it).
    path = platform::TempFolder::path() + "/orbex-fuzz-tun-" + std::to_string(getpid()) + ".tun";
  }
  ~Fixture() { std::remove(path.c_str()); }
  ParamTable* cell = nullptr;
  TuningModule tuning;
  std::string path;
};

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  TuningModule& tuning = fixture.tuning;
  tuning.buildTable(&fixture.cell);  // back to equal temperament
  if (!writeFile(fixture.path, data, size)) return 0;
  tuning.setText(0, TuningModule::kLoadCommand, fixture.path.c_str());

  const ParamDesc& frequencies = fixture.cell->at(0, TuningModule::kFrequencies);
  for (int32_t note = 0; note < TuningModule::kNoteCount; ++note)
    if (!std::isfinite(frequencies.floatAt(note))) std::abort();
  for (int32_t note = 0; note <= 127; ++note)
    if (!std::isfinite(tuning.frequency(static_cast<float>(note)))) std::abort();
  const int32_t octave = tuning.notesPerOctave();
  if (octave < 1 || octave > 66) std::abort();
  return 0;
}
