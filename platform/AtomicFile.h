#pragma once
// Whole-file reads and crash-safe whole-file replacement.
//
// `replace` writes the new content to a fresh temporary file beside the target (created
// exclusively, so it never follows a link planted under a guessable name), syncs it to disk and
// renames it over the target. Readers therefore see either the old or the new file, never a
// torn one, whatever happens during the write. The temporary is named
// "<target>.tmp-<pid>-XXXXXX" after its writer's process, so that the temporaries a killed
// writer leaves behind can be told from the ones being written.

#include <cstddef>
#include <string>

namespace platform {

class AtomicFile {
 public:
  enum class ReadResult { Read, Missing, TooLarge, Failed };

  // Reads the whole file. Missing: it does not exist. TooLarge: it holds more than maxBytes.
  // Failed: it exists but cannot be read or is not a regular file. `bytes` holds the content
  // only after Read.
  static ReadResult read(const std::string& path, size_t maxBytes, std::string& bytes);

  // Replaces (or creates) the file with exactly `size` bytes and the permission bits `mode`.
  // Returns false, leaving the old file in place, when any step fails.
  static bool replace(const std::string& path, const void* data, size_t size, unsigned mode = 0600);

  // Removes the temporaries of `path` whose writing process no longer exists; those of live
  // processes (this one included) stay. Returns how many went.
  static int removeStaleTemporaries(const std::string& path);
};

}  // namespace platform
