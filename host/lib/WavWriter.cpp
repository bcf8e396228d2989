#include "host/lib/WavWriter.h"

#include <sndfile.h>

WavWriter::~WavWriter() {
  close();
}

bool WavWriter::open(const std::string& path, int sampleRate, int channels, WavFormat format) {
  close();
  errorText.clear();
  written = 0;
  if (sampleRate <= 0 || channels <= 0) {
    errorText = "bad WAV parameters";
    return false;
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  int subtype = format == WavFormat::kPcm16   ? SF_FORMAT_PCM_16
                : format == WavFormat::kPcm24 ? SF_FORMAT_PCM_24
                                              : SF_FORMAT_FLOAT;
  info.format = SF_FORMAT_WAV | subtype;
  SNDFILE* handle = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!handle) {
    errorText = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  // Integer files clip instead of wrapping around on overs.
  sf_command(handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  file = handle;
  channelCount = channels;
  return true;
}

bool WavWriter::write(const float* interleaved, size_t frames) {
  if (!file) {
    errorText = "the WAV file is not open";
    return false;
  }
  if (frames == 0) return true;
  auto* handle = static_cast<SNDFILE*>(file);
  sf_count_t done = sf_writef_float(handle, interleaved, static_cast<sf_count_t>(frames));
  if (done != static_cast<sf_count_t>(frames)) {
    errorText = std::string("WAV write failed: ") + sf_strerror(handle);
    return false;
  }
  written += frames;
  return true;
}

bool WavWriter::close() {
  if (!file) return true;
  auto* handle = static_cast<SNDFILE*>(file);
  file = nullptr;
  if (sf_close(handle) != 0) {
    errorText = "cannot finish the WAV file";
    return false;
  }
  return true;
}
