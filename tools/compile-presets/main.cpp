// orbex-compile-presets SOURCES OUTPUT: compiles the factory library.
//
// SOURCES holds the program texts: SOURCES/<Name>.txt is a program of the starter set and
// becomes OUTPUT/<Name>.fxp; SOURCES/<Bank>/<Name>.txt is a program of a bank and becomes
// OUTPUT/<Bank>/<Name>.fxp. Program files in OUTPUT that no text produces any more are removed,
// so a renamed program does not linger. Every refused text is reported as
// "<file>:<line>: <reason>"; any refusal ends with status 1 and nothing half-written kept.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "PresetCompiler.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTextExtension = ".txt";
constexpr const char* kProgramExtension = ".fxp";
constexpr size_t kMaxNameLength = 27;
constexpr size_t kMaxListEntries = 128;  // what the plug-in lists of one folder

// Names become file and folder names the plug-in lists and splits at '\', '/' and ':'.
bool isFitName(const std::string& name, std::string& reason) {
  if (name.empty() || name.size() > kMaxNameLength) {
    reason = "a name of 1 to 27 characters";
    return false;
  }
  if (name.front() == ' ' || name.front() == '.' || name.back() == ' ') {
    reason = "a name that does not begin with a blank or a dot, nor end with a blank";
    return false;
  }
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f || c == '/' || c == '\\' || c == ':') {
      reason = "a name of printable characters other than '/', '\\' and ':'";
      return false;
    }
  }
  return true;
}

struct Plan {
  std::vector<ProgramSource> programs;
  std::vector<std::string> errors;
  size_t starterCount = 0;
  size_t bankCount = 0;
};

std::vector<fs::directory_entry> sortedEntries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) {
              return a.path().filename() < b.path().filename();
            });
  return entries;
}

// The program texts of one folder (the sources themselves or one bank).
void planFolder(const fs::path& folder, const fs::path& output, bool isBank, Plan& plan) {
  size_t count = 0;
  for (const fs::directory_entry& entry : sortedEntries(folder)) {
    const fs::path& path = entry.path();
    if (entry.is_directory()) {
      if (isBank) {
        plan.errors.push_back(path.string() + ": a bank holds program texts, not folders");
        continue;
      }
      std::string reason;
      const std::string bank = path.filename().string();
      if (!isFitName(bank, reason)) {
        plan.errors.push_back(path.string() + ": a bank folder needs " + reason);
        continue;
      }
      ++plan.bankCount;
      planFolder(path, output / bank, true, plan);
      continue;
    }
    if (path.extension() != kTextExtension) continue;
    ProgramSource source;
    source.textPath = path.string();
    source.programName = path.stem().string();
    source.outputPath = (output / (source.programName + kProgramExtension)).string();
    std::string reason;
    if (!isFitName(source.programName, reason)) {
      plan.errors.push_back(source.textPath + ": a program needs " + reason);
      continue;
    }
    plan.programs.push_back(source);
    ++count;
    if (!isBank) ++plan.starterCount;
  }
  if (count > kMaxListEntries)
    plan.errors.push_back(folder.string() + ": the plug-in lists at most 128 programs of a folder");
}

// Program files and emptied bank folders the sources no longer produce.
void removeStale(const fs::path& output, const std::set<fs::path>& written) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : sortedEntries(output)) {
    if (entry.is_directory()) {
      removeStale(entry.path(), written);
      if (fs::is_empty(entry.path(), ignored)) fs::remove(entry.path(), ignored);
    } else if (entry.path().extension() == kProgramExtension && !written.count(entry.path())) {
      fs::remove(entry.path(), ignored);
    }
  }
}

// The plug-in reads and writes its settings store (the registry file); the compiler's instances
// use a private one for the run, never the user's.
class PrivateSettingsStore {
 public:
  PrivateSettingsStore() {
    std::string pattern = (fs::temp_directory_path() / "orbex-compile-presets-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a private settings folder");
    folder_ = name.data();
    setenv("ORBEX_CONFIG_HOME", folder_.c_str(), 1);
  }
  ~PrivateSettingsStore() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  PrivateSettingsStore(const PrivateSettingsStore&) = delete;
  PrivateSettingsStore& operator=(const PrivateSettingsStore&) = delete;

 private:
  std::string folder_;
};

int run(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s SOURCES OUTPUT\n", argv[0]);
    return 2;
  }
  const fs::path sources = argv[1];
  const fs::path output = argv[2];
  if (!fs::is_directory(sources)) {
    fprintf(stderr, "%s: no such folder\n", argv[1]);
    return 1;
  }
  PrivateSettingsStore settingsStore;
  Plan plan;
  planFolder(sources, output, false, plan);

  std::set<fs::path> written;
  for (const ProgramSource& program : plan.programs) {
    std::error_code failed;
    fs::create_directories(fs::path(program.outputPath).parent_path(), failed);
    std::string error;
    if (failed) {
      plan.errors.push_back(program.textPath + ": cannot make the folder of " + program.outputPath +
                            ": " + failed.message());
    } else if (!compileProgram(program, error)) {
      plan.errors.push_back(error);
      fs::remove(program.outputPath, failed);
    } else {
      written.insert(program.outputPath);
    }
  }
  for (const std::string& error : plan.errors) fprintf(stderr, "%s\n", error.c_str());
  if (!plan.errors.empty()) {
    fprintf(stderr, "%zu program text(s) refused\n", plan.errors.size());
    return 1;
  }
  if (fs::is_directory(output)) removeStale(output, written);
  printf("compiled %zu programs (%zu in the starter set, %zu banks) into %s\n",
         plan.programs.size(), plan.starterCount, plan.bankCount, output.string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    fprintf(stderr, "%s: %s\n", argv[0], failure.what());
    return 1;
  }
}
