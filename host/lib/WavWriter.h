// Writes interleaved 32-bit float frames to a WAV file through libsndfile (on Windows, which has
// no libsndfile, through WavEncoding: host/lib/win32/), as 16-bit or 24-bit integer PCM (values
// beyond ±1.0 clip, the rest rounds to the nearest step, so silence is 0) or as 32-bit float
// (kept as they are).
//
// The samples go to a temporary file beside the target ("<name>.<pid>-<n>.part"), which close()
// syncs and renames into place: a render that fails or is abandoned leaves no file that looks
// complete, and an older file of that name survives it. A device or pipe given as the target
// (/dev/null) is written directly. Data that would pass the 32-bit size fields of a RIFF WAV is
// written as RF64, decided at open from the length announced there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/WavFormat.h"

class WavWriter {
 public:
  // Sample bytes a RIFF WAV can hold: its size fields are 32-bit, less room for the header chunks.
  static constexpr uint64_t kRiffDataLimit = 0xffffffffu - (64u << 10);

  // riffDataLimit: the data size above which the file is RF64 (tests lower it).
  explicit WavWriter(uint64_t riffDataLimit = kRiffDataLimit);
  ~WavWriter();  // discards a file that close() did not complete
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Starts the file for expectedFrames frames (more may not fit a WAV chosen for fewer). False
  // with error() when the target is a folder or the temporary file cannot be made.
  bool open(const std::string& path, int sampleRate, int channels, WavFormat format,
            int64_t expectedFrames);
  // frames × channels interleaved samples. False with error() on a write failure.
  bool write(const float* interleaved, size_t frames);
  // Finishes the header, syncs the file and renames it over the target. False with error(), and
  // no file left behind, when a step fails.
  bool close();
  // Drops an unfinished file: the temporary is removed, the target left as it was.
  void discard();

  bool isOpen() const { return file != nullptr; }
  bool isRf64() const { return rf64; }
  size_t framesWritten() const { return written; }
  const std::string& error() const { return errorText; }

 private:
  bool startTemporary(const std::string& path);
  bool fail(const std::string& text);
  uint64_t dataBytes(uint64_t frames) const;

  const uint64_t riffDataLimit;
  void* file = nullptr;  // SNDFILE*; the file's HANDLE on Windows
  int descriptor = -1;   // the temporary's descriptor (POSIX)
  std::string targetPath;
  std::string temporaryPath;  // empty when writing the target directly
  WavFormat sampleFormat = WavFormat::kPcm24;
  int sampleRateHz = 0;
  int channelCount = 0;
  bool rf64 = false;
  size_t written = 0;
  std::vector<float> clipped;  // integer formats: the block clipped to ±1.0
  std::string errorText;
};
