// Bytes as the settings file: parsing must never crash, and whatever parses must read back
// through the registry accessor and survive a write-and-read of its own text unchanged.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/SettingsFile.h"
#include "settings/RegistryStore.h"

namespace {

// One scratch folder for the whole run, holding the file each input is written to. Kept on the
// heap for good, so the exit handler that removes the folder can still read its name.
const std::string& scratchFolder() {
  static const std::string* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbex-fuzz-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) std::abort();
    setenv("ORBEX_CONFIG_HOME", name.data(), 1);
    return new std::string(name.data());
  }();
  static const bool cleanupRegistered = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(*folder, ignored);
           }) == 0;
  }();
  (void)cleanupRegistered;
  return *folder;
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::SettingsFile contents;
  const bool parsed = contents.parse(bytes);
  check(parsed || contents.values().empty());

  if (parsed) {
    platform::SettingsFile again;
    check(again.parse(contents.serialize()));
    check(again.values().size() == contents.values().size());
    for (size_t i = 0; i < contents.values().size(); ++i) {
      const platform::SettingsValue& value = contents.values()[i];
      const platform::SettingsValue& copy = again.values()[i];
      check(copy.type == value.type && copy.name == value.name && copy.text == value.text &&
            copy.number == value.number);
      check(contents.find(value.name) == &value);
    }
  }

  std::ofstream(scratchFolder() + "/registry", std::ios::binary | std::ios::trunc) << bytes;
  RegistryStore registry;
  for (const platform::SettingsValue& value : contents.values()) {
    // A name holding a zero byte cannot be spelled through the accessor's C strings.
    if (value.name.find('\0') != std::string::npos) continue;
    char text[RegistryStore::kHexReadBufferSize];
    int32_t number = -1;
    std::vector<uint8_t> record;
    bool isString = value.type == platform::SettingsValue::Type::String;
    bool fits = value.text.size() < sizeof text;
    check(registry.readString(value.name.c_str(), text, sizeof text) == (isString && fits));
    check(registry.readNumber(value.name.c_str(), number) == !isString);
    check(isString || number == value.number);
    check(registry.readHexRecord(value.name.c_str(), record) == (isString && fits));
  }
  return 0;
}
