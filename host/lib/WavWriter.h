// Writes interleaved 32-bit float frames to a WAV file through libsndfile, as 16-bit or 24-bit
// integer PCM (values beyond ±1.0 clip) or as 32-bit float (kept as they are).
#pragma once

#include <cstddef>
#include <string>

#include "host/lib/WavFormat.h"

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or replaces) the file. False with error() on failure.
  bool open(const std::string& path, int sampleRate, int channels, WavFormat format);
  // frames × channels interleaved samples. False with error() on a write failure.
  bool write(const float* interleaved, size_t frames);
  // Finishes the header. False with error() when the file could not be completed.
  bool close();

  bool isOpen() const { return file != nullptr; }
  size_t framesWritten() const { return written; }
  const std::string& error() const { return errorText; }

 private:
  void* file = nullptr;  // SNDFILE*
  int channelCount = 0;
  size_t written = 0;
  std::string errorText;
};
