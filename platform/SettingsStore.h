#pragma once
// Platform side of the registry: the storage under RegistryStore (settings/), the design's
// facade, through which every setting is read and written.
//
// The per-user settings store: what the design calls the registry key "software\quirtel",
// kept in one file (format: SettingsFile). This page describes that POSIX store
// (platform/posix/SettingsStore.cpp). On Windows the store is the registry key itself
// (platform/win32/SettingsStore.cpp): the constructor's argument and folder() are the subkey
// (default $ORBEX_REGISTRY_KEY, else "software\quirtel"), filePath() is the full name of the key
// written to (HKEY_LOCAL_MACHINE\..., or HKEY_CURRENT_USER\... where the machine hive is not
// writable), and the file, lock and damage rules below do not apply.
//
// Folder: $ORBEX_CONFIG_HOME when set (tests point it at a scratch folder), otherwise
// $XDG_CONFIG_HOME/quirtel, otherwise ~/.config/quirtel; the file in it is "registry". The folder
// is looked up again at every call and nothing is cached, so each call sees the other
// processes' latest writes.
//
// Writes are serialised between processes and threads by an exclusive flock on "registry.lock"
// beside the file; under it the writer reads the file, changes the one value and atomically
// replaces the file (AtomicFile), after removing the temporaries of writers that died. So
// concurrent writers of different values lose neither, and a reader, which takes no lock, always
// sees a whole file. A write waits at most 2 s for the lock, then gives up (a process that hangs
// holding it must not hang this one). A damaged file reads as holding no values; the next write
// moves it aside to "registry.damaged" and starts a fresh file with the value written. Lines may
// end in CR LF (a file edited elsewhere); they are written back with LF.
//
// Thread: any thread but the audio thread (file I/O). Failures are reported by the result; two
// also go to standard error, each once per process: a lock that could not be had in time, and a
// damaged file (its values are lost to the caller, who should not lose them silently).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SettingsFile.h"

namespace platform {

class SettingsStore {
 public:
  static constexpr const char* kFileName = "registry";
  static constexpr const char* kLockFileName = "registry.lock";
  static constexpr const char* kDamagedFileName = "registry.damaged";
  static constexpr size_t kMaxFileBytes = 4u << 20;  // larger files count as damaged

  SettingsStore() = default;                   // folder from the environment, per call
  explicit SettingsStore(std::string folder);  // a fixed folder

  std::string folder() const;    // empty when no folder can be found
  std::string filePath() const;  // empty when no folder can be found

  // False when the file, the value or a value of that type is missing, or the file is damaged.
  bool readString(std::string_view name, std::string& text) const;
  bool readNumber(std::string_view name, int32_t& number) const;

  // Creates or replaces one value; creates the folder and the file as needed. False (and the
  // file unchanged) when the name is empty or the file cannot be written.
  bool writeString(std::string_view name, std::string_view text) const;
  bool writeNumber(std::string_view name, int32_t number) const;

  // Reads every value; false (and no values) when the file is missing or damaged.
  bool readAll(SettingsFile& contents) const;

 private:
  template <typename Change>
  bool update(const Change& change) const;

  std::string fixedFolder;
};

}  // namespace platform
