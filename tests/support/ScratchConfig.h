#pragma once
// A fresh, empty settings-store folder for the lifetime of the object: ORBEX_CONFIG_HOME points
// at it, and the previous value comes back afterwards. The folder lies under ORBEX_TEST_TMP
// (the build's scratch folder) or the system's temporary folder, and is removed at the end.
//
//   testsupport::ScratchConfig config;
//   ... plug-ins made now read and write config.path() + "/registry"
//
// On Windows the store is the registry: there the object also makes a scratch key of its own
// (ORBEX_REGISTRY_KEY points at it) and removes it at the end.

#include <string>

namespace testsupport {

class ScratchConfig {
 public:
  ScratchConfig();
  ~ScratchConfig();
  ScratchConfig(const ScratchConfig&) = delete;
  ScratchConfig& operator=(const ScratchConfig&) = delete;

  const std::string& path() const { return path_; }
  // True when the store's file exists (something was written).
  bool storeWritten() const;

 private:
  std::string path_;
  std::string previous_;
  bool hadPrevious_ = false;
#ifdef _WIN32
  std::string key_;  // the scratch registry key, under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER
  std::string previousKey_;
  bool hadPreviousKey_ = false;
#endif
};

}  // namespace testsupport
