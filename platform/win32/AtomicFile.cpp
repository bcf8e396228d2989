// Whole-file reads and replacement on Windows: the temporary is created with CREATE_NEW (never
// an existing file), flushed, and moved over the target with MoveFileEx, which replaces it in
// one step. The permission bits have no meaning here.
#include "platform/AtomicFile.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/NativePath.h"

namespace platform {
namespace {

std::string temporaryPrefix(const std::string& path) {
  return path + ".tmp-";
}

std::string nameOf(const std::string& path) {
  size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string folderOf(const std::string& path) {
  std::string folder = NativePath::folderOf(path);
  return folder.empty() ? "." : folder;
}

// The writer's process id in a temporary's name after its prefix ("<pid>-XXXXXX"); 0 when the
// name is not of that form.
DWORD writerOf(const std::string& rest) {
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() - dash - 1 != 6) return 0;
  unsigned long long pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    pid = pid * 10 + static_cast<unsigned>(rest[i] - '0');
  }
  return pid > 0xffffffffull ? 0 : static_cast<DWORD>(pid);
}

bool processExists(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // denied: it exists
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// Six characters that make the temporary's name unique: a per-process counter mixed with the
// time, retried on a clash.
std::string uniqueSuffix(unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  unsigned value = (counter.fetch_add(1) * 2654435761u) ^ GetTickCount() ^ (attempt * 40503u);
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 6; ++i, value /= 36) suffix += kDigits[value % 36];
  return suffix;
}

bool writeAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

int AtomicFile::removeStaleTemporaries(const std::string& path) {
  std::string folder = folderOf(path);
  std::string prefix = temporaryPrefix(nameOf(path));
  WIN32_FIND_DATAA entry{};
  HANDLE listing = FindFirstFileA((folder + "\\" + prefix + "*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    std::string name = entry.cFileName;
    if (name.size() < prefix.size() || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      continue;
    DWORD writer = writerOf(name.substr(prefix.size()));
    if (writer == 0 || processExists(writer)) continue;
    if (DeleteFileA((folder + "\\" + name).c_str())) ++removed;
  } while (FindNextFileA(listing, &entry));
  FindClose(listing);
  return removed;
}

AtomicFile::ReadResult AtomicFile::read(const std::string& path, size_t maxBytes,
                                        std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                          : ReadResult::Failed;
  }
  ReadResult result = ReadResult::Failed;
  LARGE_INTEGER size{};
  std::string content;
  // Only a file on disk: a device or pipe under the name is not a settings file.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size)) {
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
      result = ReadResult::TooLarge;
    } else {
      content.reserve(static_cast<size_t>(size.QuadPart));
      char chunk[8192];
      DWORD got = 0;
      result = ReadResult::Read;
      while (result == ReadResult::Read) {
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
          result = ReadResult::Failed;
        } else if (got == 0) {
          break;
        } else if (content.size() + got > maxBytes) {  // grew while we read
          result = ReadResult::TooLarge;
        } else {
          content.append(chunk, got);
        }
      }
    }
  }
  CloseHandle(file);
  if (result == ReadResult::Read) bytes.swap(content);
  return result;
}

bool AtomicFile::replace(const std::string& path, const void* data, size_t size,
                         unsigned /*mode*/) {
  std::string prefix = temporaryPrefix(path) + std::to_string(GetCurrentProcessId()) + "-";
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = prefix + uniqueSuffix(attempt);
    file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  bool good = writeAll(file, static_cast<const char*>(data), size) && FlushFileBuffers(file);
  good = CloseHandle(file) && good;
  if (good)
    good = MoveFileExA(temporary.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!good) DeleteFileA(temporary.c_str());
  return good;
}

}  // namespace platform
