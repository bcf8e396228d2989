/*
 * Creates a uniquely named folder, points ORBEX_CONFIG_HOME at it and undoes both on destruction.
 * The variable belongs to the whole process, so overlapping objects must end in reverse order of
 * creation.
 */
#include "support/ScratchConfig.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testsupport {

ScratchConfig::ScratchConfig() {
  const char* base = std::getenv("ORBEX_TEST_TMP");
  std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(root);
  std::string pattern = (root / "config-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch config folder");
  path_ = name.data();
  if (const char* previous = std::getenv("ORBEX_CONFIG_HOME")) {
    hadPrevious_ = true;
    previous_ = previous;
  }
  setenv("ORBEX_CONFIG_HOME", path_.c_str(), 1);
}

ScratchConfig::~ScratchConfig() {
  if (hadPrevious_)
    setenv("ORBEX_CONFIG_HOME", previous_.c_str(), 1);
  else
    unsetenv("ORBEX_CONFIG_HOME");
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool ScratchConfig::storeWritten() const {
  return std::filesystem::exists(std::filesystem::path(path_) / "registry");
}

}  // namespace testsupport
