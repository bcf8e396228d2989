// The settings store on Windows: the registry key "software\quirtel" itself, in the machine hive
// (HKEY_LOCAL_MACHINE) as the product always kept it, or in the user's hive (HKEY_CURRENT_USER)
// where the machine hive is not writable. Strings are REG_SZ values (with their terminating
// zero), numbers REG_DWORD. The 64-bit view of the machine hive is used by both builds, so the
// 32-bit and the 64-bit plug-in share one set of settings.
//
// Which hive: a process that can write the machine key reads and writes it alone. One that
// cannot writes the user's key and reads it first, then the machine key (values an installer or
// an administrator put there). Each call opens the key, does its work and closes it; the
// registry itself keeps concurrent writers of different values apart.
#include "platform/SettingsStore.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/RegistryHives.h"

namespace platform {
namespace {

constexpr const char* kDefaultKey = "software\\quirtel";

// The machine hive in its 64-bit view; a key a test put in its place is not redirected anyway.
constexpr REGSAM kMachineView = KEY_WOW64_64KEY;

class OpenKey {
 public:
  OpenKey() = default;
  ~OpenKey() {
    if (key) RegCloseKey(key);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  bool open(HKEY root, const std::string& subkey, REGSAM access) {
    status = RegOpenKeyExA(root, subkey.c_str(), 0, access, &key);
    if (status != ERROR_SUCCESS) key = nullptr;
    return key != nullptr;
  }
  bool create(HKEY root, const std::string& subkey, REGSAM access) {
    status = RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                             nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) key = nullptr;
    return key != nullptr;
  }
  HKEY handle() const { return key; }
  LONG lastStatus() const { return status; }

 private:
  HKEY key = nullptr;
  LONG status = ERROR_SUCCESS;
};

// The keys to read, in order: the machine key alone when this process may write it.
struct ReadOrder {
  HKEY roots[2] = {nullptr, nullptr};
  REGSAM views[2] = {0, 0};
};

// Whether a write would land in the machine key: it can be opened for writing, or, while it
// does not exist yet, its nearest existing parent lets a key be made under it.
bool machineKeyWritable(const RegistryHives& hives, const std::string& subkey) {
  {
    OpenKey probe;
    if (probe.open(hives.machine, subkey, KEY_SET_VALUE | kMachineView)) return true;
    if (probe.lastStatus() != ERROR_FILE_NOT_FOUND) return false;
  }
  for (std::string parent = subkey; !parent.empty();) {
    size_t separator = parent.rfind('\\');
    parent.resize(separator == std::string::npos ? 0 : separator);
    OpenKey probe;  // "" opens the root itself
    if (probe.open(hives.machine, parent, KEY_CREATE_SUB_KEY | kMachineView)) return true;
    if (probe.lastStatus() != ERROR_FILE_NOT_FOUND) return false;
  }
  return false;
}

ReadOrder readOrder(const std::string& subkey) {
  RegistryHives hives = RegistryHives::current();
  ReadOrder order;
  if (machineKeyWritable(hives, subkey)) {
    order.roots[0] = hives.machine;
    order.views[0] = kMachineView;
  } else {
    order.roots[0] = hives.user;
    order.roots[1] = hives.machine;
    order.views[1] = kMachineView;
  }
  return order;
}

// A stored value of either type; false when it is missing or of another type.
bool queryValue(HKEY key, const std::string& name, DWORD& type, std::vector<BYTE>& data) {
  DWORD size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return false;
  // The value may grow between the two calls: ask again with the new size.
  for (int attempt = 0; attempt < 4; ++attempt) {
    data.resize(size);
    LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_SUCCESS) {
      data.resize(size);
      return true;
    }
    if (status != ERROR_MORE_DATA) return false;
  }
  return false;
}

// Finds the value in the first key of the read order that has it.
bool readValue(const std::string& subkey, const std::string& name, DWORD& type,
               std::vector<BYTE>& data) {
  ReadOrder order = readOrder(subkey);
  for (int i = 0; i < 2 && order.roots[i]; ++i) {
    OpenKey key;
    if (key.open(order.roots[i], subkey, KEY_QUERY_VALUE | order.views[i]) &&
        queryValue(key.handle(), name, type, data))
      return true;
  }
  return false;
}

std::string stringOf(const std::vector<BYTE>& data) {
  std::string text(data.begin(), data.end());
  if (!text.empty() && text.back() == '\0') text.pop_back();  // stored with its zero
  return text;
}

// Writes to the machine key, else to the user's.
bool writeValue(const std::string& subkey, const std::string& name, DWORD type, const void* data,
                size_t size) {
  if (name.empty() || size > 0xffffffffu) return false;
  RegistryHives hives = RegistryHives::current();
  OpenKey key;
  bool opened = machineKeyWritable(hives, subkey) &&
                key.create(hives.machine, subkey, KEY_SET_VALUE | kMachineView);
  if (!opened && !key.create(hives.user, subkey, KEY_SET_VALUE)) return false;
  return RegSetValueExA(key.handle(), name.c_str(), 0, type, static_cast<const BYTE*>(data),
                        static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

// Adds the key's values that `contents` does not hold yet (an earlier key of the read order
// wins).
bool collectValues(HKEY key, SettingsFile& contents) {
  DWORD count = 0, longestName = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  std::vector<char> name(longestName + 1);
  for (DWORD index = 0; index < count; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD type = 0;
    if (RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type, nullptr, nullptr) !=
        ERROR_SUCCESS)
      continue;
    std::string valueName(name.data(), nameLength);
    std::vector<BYTE> data;
    if (contents.find(valueName) || !queryValue(key, valueName, type, data)) continue;
    if (type == REG_SZ) {
      contents.setString(valueName, stringOf(data));
    } else if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
      DWORD number = 0;
      std::memcpy(&number, data.data(), sizeof number);
      contents.setNumber(valueName, static_cast<int32_t>(number));
    }
  }
  return true;
}

}  // namespace

SettingsStore::SettingsStore(std::string key) : fixedFolder(std::move(key)) {}

// The subkey under the hive: the fixed one, else $ORBEX_REGISTRY_KEY (tests point it at a
// scratch key), else "software\quirtel".
std::string SettingsStore::folder() const {
  if (!fixedFolder.empty()) return fixedFolder;
  const char* chosen = std::getenv("ORBEX_REGISTRY_KEY");
  return chosen && chosen[0] != '\0' ? std::string(chosen) : std::string(kDefaultKey);
}

// The full name of the key that writes go to, as the registry editor shows it.
std::string SettingsStore::filePath() const {
  std::string subkey = folder();
  bool machine = machineKeyWritable(RegistryHives::current(), subkey);
  return std::string(machine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") + subkey;
}

bool SettingsStore::readString(std::string_view name, std::string& text) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!readValue(folder(), std::string(name), type, data) || type != REG_SZ) return false;
  text = stringOf(data);
  return true;
}

bool SettingsStore::readNumber(std::string_view name, int32_t& number) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!readValue(folder(), std::string(name), type, data) || type != REG_DWORD ||
      data.size() != sizeof(DWORD))
    return false;
  DWORD stored = 0;
  std::memcpy(&stored, data.data(), sizeof stored);
  number = static_cast<int32_t>(stored);
  return true;
}

bool SettingsStore::writeString(std::string_view name, std::string_view text) const {
  std::string stored(text);  // with its terminating zero
  return writeValue(folder(), std::string(name), REG_SZ, stored.c_str(), stored.size() + 1);
}

bool SettingsStore::writeNumber(std::string_view name, int32_t number) const {
  DWORD stored = static_cast<DWORD>(number);
  return writeValue(folder(), std::string(name), REG_DWORD, &stored, sizeof stored);
}

bool SettingsStore::readAll(SettingsFile& contents) const {
  contents.clear();
  std::string subkey = folder();
  ReadOrder order = readOrder(subkey);
  bool found = false;
  for (int i = 0; i < 2 && order.roots[i]; ++i) {
    OpenKey key;
    if (key.open(order.roots[i], subkey, KEY_QUERY_VALUE | order.views[i]))
      found = collectValues(key.handle(), contents) || found;
  }
  return found;
}

}  // namespace platform
