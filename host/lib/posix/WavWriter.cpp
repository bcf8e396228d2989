/*
 * Writes the WAV file through libsndfile. open picks RIFF or RF64, creates a temporary beside the
 * resolved target and hands its descriptor to libsndfile; write passes on the blocks; close
 * finishes the header, syncs and renames. A target that exists but is no regular file is opened by
 * its path instead, which leaves descriptor at -1 and temporaryPath empty. close and discard go by
 * these fields to know what remains to be released, so each is reset as soon as its resource is
 * gone.
 */
#include "host/lib/WavWriter.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Through a symbolic link to the file it names, so the link survives the rename; a dangling
// link is replaced like a missing file.
std::string resolvedTarget(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Reads errno, so call it before any cleanup that could overwrite the value.
std::string systemError() {
  return std::strerror(errno);
}

}  // namespace

// Created exclusively (never through a link planted under the name), readable as the target
// would be: 0666 less the umask.
bool WavWriter::startTemporary(const std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part";
    descriptor = ::open(temporaryPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) return true;
    // Only a taken name is worth another try with the next number (".4242-0.part", then
    // ".4242-1.part"); other errors would meet each name alike.
    if (errno != EEXIST) break;
  }
  // No file was created here, so discard must not find a name to unlink.
  temporaryPath.clear();
  return fail("cannot write " + path + ": " + systemError());
}

bool WavWriter::open(const std::string& path, int sampleRate, int channels, WavFormat format,
                     int64_t expectedFrames) {
  discard();
  errorText.clear();
  written = 0;
  if (sampleRate <= 0 || channels <= 0 || expectedFrames < 0) return fail("bad WAV parameters");
  targetPath = resolvedTarget(path);
  struct stat existing {};
  bool exists = ::stat(targetPath.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return fail(path + " is a folder, not a WAV file");
  // The rename would replace a file the user may not write, so that is refused as before.
  if (exists && ::access(targetPath.c_str(), W_OK) != 0)
    return fail("cannot write " + path + ": " + systemError());

  // dataBytes reads sampleFormat and channelCount, so both are set before the RF64 decision. With
  // the default limit of 4294901759 bytes, 24-bit stereo (6 bytes a frame) becomes RF64 from
  // 715816960 frames on.
  sampleFormat = format;
  sampleRateHz = sampleRate;
  channelCount = channels;
  rf64 = dataBytes(static_cast<uint64_t>(expectedFrames)) > riffDataLimit;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  int subtype = format == WavFormat::kPcm16   ? SF_FORMAT_PCM_16
                : format == WavFormat::kPcm24 ? SF_FORMAT_PCM_24
                                              : SF_FORMAT_FLOAT;
  info.format = (rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | subtype;

  SNDFILE* handle = nullptr;
  // A rename would put a regular file in the place of the device or pipe, so such a target gets no
  // temporary.
  if (exists && !S_ISREG(existing.st_mode)) {
    handle = sf_open(targetPath.c_str(), SFM_WRITE, &info);
  } else {
    if (!startTemporary(targetPath)) return false;
    // SF_FALSE keeps the descriptor open after sf_close, because close() still has to sync it.
    handle = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
  }
  if (!handle) {
    std::string reason = sf_strerror(nullptr);
    discard();
    return fail("cannot write " + path + ": " + reason);
  }
  file = handle;
  return true;
}

bool WavWriter::write(const float* interleaved, size_t frames) {
  if (!file) return fail("the WAV file is not open");
  if (frames == 0) return true;
  const size_t samples = frames * static_cast<size_t>(channelCount);
  // The test covers the whole block before any of it is written, so a refused block leaves the
  // file as it was. Exactly riffDataLimit bytes still pass.
  if (!rf64 && dataBytes(written + frames) > riffDataLimit)
    return fail("the WAV data outgrows the 4 GiB a WAV file can hold");
  // libsndfile's own clipping (SFC_SET_CLIPPING) rounds tiny negative values down to -1 step,
  // so integer formats are clipped here and converted by its plain rounding.
  const float* source = interleaved;
  if (sampleFormat != WavFormat::kFloat32) {
    clipped.resize(samples);
    std::transform(interleaved, interleaved + samples, clipped.begin(),
                   [](float sample) { return std::clamp(sample, -1.0f, 1.0f); });
    source = clipped.data();
  }
  auto* handle = static_cast<SNDFILE*>(file);
  sf_count_t done = sf_writef_float(handle, source, static_cast<sf_count_t>(frames));
  // After a failure the block is not counted and the file stays open until close(), discard() or
  // the destructor.
  if (done != static_cast<sf_count_t>(frames))
    return fail("cannot write " + targetPath + ": " + sf_strerror(handle));
  written += frames;
  return true;
}

bool WavWriter::close() {
  if (!file) return true;
  auto* handle = static_cast<SNDFILE*>(file);
  // Cleared first, so that discard() on the failure path does not close the handle a second time.
  file = nullptr;
  if (sf_close(handle) != 0) {
    discard();
    return fail("cannot finish the WAV file " + targetPath);
  }
  if (descriptor < 0) return true;  // written directly
  // The data must reach the disk before the rename gives it the target's name. The descriptor is
  // closed even when the sync failed.
  bool finished = ::fsync(descriptor) == 0;
  finished = ::close(descriptor) == 0 && finished;
  descriptor = -1;
  if (!finished || ::rename(temporaryPath.c_str(), targetPath.c_str()) != 0) {
    std::string reason = systemError();
    discard();
    return fail("cannot finish the WAV file " + targetPath + ": " + reason);
  }
  temporaryPath.clear();
  return true;
}

// Can be called in any state and repeatedly. sf_close comes before ::close, since libsndfile may
// still write the header through the descriptor.
void WavWriter::discard() {
  if (file) sf_close(static_cast<SNDFILE*>(file));
  file = nullptr;
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
  if (!temporaryPath.empty()) ::unlink(temporaryPath.c_str());
  temporaryPath.clear();
}
