#pragma once
// Test helpers shared by the platform and settings suites: a scratch folder that is removed
// afterwards, and environment variables set for one scope.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The environment of this process, on either system.
inline void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}
inline void unsetEnvironment(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");  // an empty value removes the variable there
#else
  unsetenv(name);
#endif
}

// Makes a new folder named prefix + a unique suffix under root; false when none can be made.
inline bool makeUniqueFolder(const std::filesystem::path& root, const std::string& prefix,
                             std::string& made) {
  std::string pattern = (root / (prefix + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
#ifdef _WIN32
  // _mktemp_s only names the folder: another process may take the name first, so try again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::vector<char> candidate = name;
    if (_mktemp_s(candidate.data(), candidate.size()) != 0) return false;
    std::error_code error;
    if (std::filesystem::create_directory(candidate.data(), error)) {
      made = candidate.data();
      return true;
    }
  }
  return false;
#else
  if (!mkdtemp(name.data())) return false;
  made = name.data();
  return true;
#endif
}

// A fresh folder under $ORBEX_TEST_TMP (or the system's temporary folder), removed with all its
// content when the object goes.
class ScratchFolder {
 public:
#ifdef _WIN32
  static constexpr char kSeparator = '\\';
#else
  static constexpr char kSeparator = '/';
#endif

  ScratchFolder() {
    const char* base = std::getenv("ORBEX_TEST_TMP");
    std::filesystem::path root =
        base && base[0] ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string made;
    if (!makeUniqueFolder(root, "orbex-", made)) ADD_FAILURE() << "no new folder under " << root;
    path_ = std::filesystem::canonical(made).string();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const {
    return path_;
  }
  // A path in the folder, joined with the system's separator.
  std::string operator/(const std::string& name) const {
    return path_ + kSeparator + name;
  }

 private:
  std::string path_;
};

// Sets (or, with std::nullopt, removes) an environment variable until the end of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value)
      setEnvironment(name, *value);
    else
      unsetEnvironment(name);
  }
  ~ScopedEnvironment() {
    if (previous_)
      setEnvironment(name_.c_str(), *previous_);
    else
      unsetEnvironment(name_.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace testing_support
