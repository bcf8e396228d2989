// The system-independent part of the WAV writer; opening, writing and renaming the file are the
// system's (posix/: libsndfile, win32/: WavEncoding through a Win32 handle).
#include "host/lib/WavWriter.h"

WavWriter::WavWriter(uint64_t riffDataLimit) : riffDataLimit(riffDataLimit) {}

WavWriter::~WavWriter() {
  discard();
}

uint64_t WavWriter::dataBytes(uint64_t frames) const {
  return frames * static_cast<uint64_t>(channelCount) *
         static_cast<uint64_t>(bytesPerSample(sampleFormat));
}

bool WavWriter::fail(const std::string& text) {
  errorText = text;
  return false;
}
