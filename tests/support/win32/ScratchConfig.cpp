// Windows: the settings store is the registry, so the scratch store is a registry key of its own
// (ORBEX_REGISTRY_KEY names it), removed with everything under it at the end from both hives the
// store may have written; the folder is still made for the tests' files, and ORBEX_CONFIG_HOME
// points at it as on Linux.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/ScratchConfig.h"

namespace testsupport {
namespace {

constexpr const char* kKeyVariable = "ORBEX_REGISTRY_KEY";

std::string uniqueName() {
  static std::atomic<int> made{0};
  return "config-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++);
}

constexpr const char* kSoftware = "software";
constexpr const char* kScratchParent = "quirtel-tests\\";  // under software

// Removes the key and everything under it from the hive, in the view the store uses.
void deleteTree(HKEY root, REGSAM view, const std::string& underSoftware) {
  HKEY software = nullptr;
  if (RegOpenKeyExA(root, kSoftware, 0, KEY_ALL_ACCESS | view, &software) != ERROR_SUCCESS) return;
  RegDeleteTreeA(software, underSoftware.c_str());
  RegCloseKey(software);
}

void setVariable(const char* name, const std::string& value) {
  _putenv_s(name, value.c_str());
}

std::string variable(const char* name, bool& present) {
  const char* value = std::getenv(name);
  present = value != nullptr;
  return value ? value : "";
}

bool keyExists(HKEY root, REGSAM view, const std::string& subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

ScratchConfig::ScratchConfig() {
  const char* base = std::getenv("ORBEX_TEST_TMP");
  std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
  const std::string name = uniqueName();
  std::filesystem::create_directories(root / name);
  path_ = (root / name).string();
  key_ = std::string(kSoftware) + "\\" + kScratchParent + name;
  previous_ = variable("ORBEX_CONFIG_HOME", hadPrevious_);
  previousKey_ = variable(kKeyVariable, hadPreviousKey_);
  setVariable("ORBEX_CONFIG_HOME", path_);
  setVariable(kKeyVariable, key_);
}

ScratchConfig::~ScratchConfig() {
  // An empty value removes the variable (_putenv_s).
  setVariable("ORBEX_CONFIG_HOME", hadPrevious_ ? previous_ : "");
  setVariable(kKeyVariable, hadPreviousKey_ ? previousKey_ : "");
  const std::string underSoftware = key_.substr(std::string(kSoftware).size() + 1);
  deleteTree(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, underSoftware);
  deleteTree(HKEY_CURRENT_USER, 0, underSoftware);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool ScratchConfig::storeWritten() const {
  return keyExists(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, key_) ||
         keyExists(HKEY_CURRENT_USER, 0, key_);
}

}  // namespace testsupport
