#pragma once
// A fresh, empty settings-store folder for the lifetime of the object: ORBEX_CONFIG_HOME points
// at it, and the previous value comes back afterwards. The folder lies under ORBEX_TEST_TMP
// (the build's scratch folder) or the system's temporary folder, and is removed at the end.
//
//   testsupport::ScratchConfig config;
//   ... plug-ins made now read and write config.path() + "/registry"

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
};

}  // namespace testsupport
