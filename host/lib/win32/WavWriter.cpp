// The WAV writer on Windows, where libsndfile is not at hand: the bytes come from WavEncoding,
// the file is written through a Win32 handle (`file`) and renamed into place with MoveFileEx.
#include "host/lib/WavWriter.h"

#include <windows.h>

#include "host/lib/WavEncoding.h"
#include "host/lib/win32/SystemErrorText.h"

namespace {

HANDLE handleOf(void* file) {
  return static_cast<HANDLE>(file);
}

// WriteFile takes a 32-bit count, so the bytes go out in pieces of at most 1 GiB; 2.5 GiB needs at
// least three calls. A short write continues behind the bytes already taken. A successful call
// that wrote nothing counts as failure, since the loop would otherwise never end.
bool writeAll(HANDLE file, const std::vector<uint8_t>& bytes) {
  const uint8_t* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

// Created exclusively (never over a file of that name).
bool WavWriter::startTemporary(const std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = path + "." + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(attempt) + ".part";
    // The share mode of 0 keeps others from opening the temporary, and also means that it must be
    // closed before it can be renamed or deleted.
    HANDLE handle = CreateFileA(temporaryPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file = handle;
      return true;
    }
    // Only a taken name leads to the next number; any other error ends the search.
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  std::string reason = systemErrorText(GetLastError());
  // No file was created here, so discard must not find a name to delete.
  temporaryPath.clear();
  return fail("cannot write " + path + ": " + reason);
}

bool WavWriter::open(const std::string& path, int sampleRate, int channels, WavFormat format,
                     int64_t expectedFrames) {
  discard();
  errorText.clear();
  written = 0;
  // The header stores the channel count in 16 bits, hence the upper bound.
  if (sampleRate <= 0 || channels <= 0 || channels > 0xffff || expectedFrames < 0)
    return fail("bad WAV parameters");
  targetPath = path;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return fail(path + " is a folder, not a WAV file");

  // An existing target must be writable (the rename would replace a file the user may not
  // write); a device under the name (NUL) is written directly.
  bool direct = false;
  // OPEN_EXISTING neither creates nor truncates, so this probe leaves the contents of an existing
  // file alone.
  HANDLE existing = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    direct = GetFileType(existing) != FILE_TYPE_DISK;
    if (direct) {
      // The probe's handle is kept for writing, and temporaryPath stays empty, which marks the
      // direct case for close() and discard().
      file = existing;
    } else {
      CloseHandle(existing);
    }
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    // A missing file is the normal case and passes; any other error, such as denied access or a
    // missing folder, ends here.
    return fail("cannot write " + path + ": " + systemErrorText(GetLastError()));
  }

  // dataBytes reads sampleFormat and channelCount, so they are set before the RF64 decision.
  sampleFormat = format;
  sampleRateHz = sampleRate;
  channelCount = channels;
  rf64 = dataBytes(static_cast<uint64_t>(expectedFrames)) > riffDataLimit;
  if (!direct && !startTemporary(path)) return false;
  // The header with the sizes of an empty file; close() writes the real ones over it.
  WavLayout layout{sampleRate, channels, format, rf64};
  if (!writeAll(handleOf(file), wavHeader(layout, 0))) {
    std::string reason = systemErrorText(GetLastError());
    discard();
    return fail("cannot write " + path + ": " + reason);
  }
  return true;
}

bool WavWriter::write(const float* interleaved, size_t frames) {
  if (!file) return fail("the WAV file is not open");
  if (frames == 0) return true;
  if (!rf64 && dataBytes(written + frames) > riffDataLimit)
    return fail("the WAV data outgrows the 4 GiB a WAV file can hold");
  std::vector<uint8_t> encoded;
  appendWavSamples(sampleFormat, interleaved, frames * static_cast<size_t>(channelCount), encoded);
  // After a failure the block is not counted, though part of it may be in the file; the file stays
  // open until close(), discard() or the destructor.
  if (!writeAll(handleOf(file), encoded))
    return fail("cannot write " + targetPath + ": " + systemErrorText(GetLastError()));
  written += frames;
  return true;
}

bool WavWriter::close() {
  if (!file) return true;
  HANDLE handle = handleOf(file);
  // Without a temporary the target was written directly, and it is neither rewound nor renamed.
  const bool seekable = !temporaryPath.empty();
  bool finished = true;
  // The pad byte has to go out before the seek, while the file position is still behind the last
  // sample. Three frames of 24-bit mono are 9 bytes and get one.
  if (wavNeedsPadByte(dataBytes(written))) finished = writeAll(handle, std::vector<uint8_t>(1, 0));
  if (finished && seekable) {
    // The same layout as in open(), rf64 included, gives a header of the same length, so it covers
    // the first one exactly and no sample is overwritten.
    WavLayout layout{sampleRateHz, channelCount, sampleFormat, rf64};
    LARGE_INTEGER start{};
    finished = SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) &&
               writeAll(handle, wavHeader(layout, written)) && FlushFileBuffers(handle);
  }
  // Taken before CloseHandle, which could replace the last error.
  std::string reason = finished ? std::string() : systemErrorText(GetLastError());
  // The handle is closed even after a failure, and before the move, which the share mode of 0
  // would otherwise block.
  finished = CloseHandle(handle) && finished;
  file = nullptr;
  if (finished && seekable &&
      !MoveFileExA(temporaryPath.c_str(), targetPath.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    reason = systemErrorText(GetLastError());
    finished = false;
  }
  if (!finished) {
    discard();
    // The reason is empty when only CloseHandle failed.
    return fail("cannot finish the WAV file " + targetPath + (reason.empty() ? "" : ": " + reason));
  }
  temporaryPath.clear();
  return true;
}

void WavWriter::discard() {
  // The handle goes first: with a share mode of 0 the temporary cannot be deleted while it is
  // open.
  if (file) CloseHandle(handleOf(file));
  file = nullptr;
  if (!temporaryPath.empty()) DeleteFileA(temporaryPath.c_str());
  temporaryPath.clear();
}
