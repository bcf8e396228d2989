// The settings store on the registry: values round-trip in the machine hive while it is
// writable, and go to the user's hive where it is not. The two hives are scratch keys of the
// test's own (RegistryHives), so the system's settings stay untouched.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/ScratchFolder.h"
#include "platform/SettingsStore.h"
#include "platform/win32/RegistryHives.h"

namespace {

constexpr const char* kSubkey = "software\\quirtel";

// A key of its own under HKEY_CURRENT_USER for the lifetime of the object, removed with all
// under it at the end.
class ScratchKey {
 public:
  explicit ScratchKey(const std::string& name)
      : path("software\\orbex-test-" + std::to_string(GetCurrentProcessId()) + "-" + name) {
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
  }
  ~ScratchKey() {
    if (key) RegCloseKey(key);
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
  }
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  HKEY handle() const { return key; }
  // Removes the key while its handle stays open: nothing can be read or made under it any more,
  // like a machine hive the user may not touch.
  void removeKeepingHandle() { RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str()); }

  // The value as stored under <key>\software\quirtel; false when it is not there.
  bool stored(const char* name, DWORD& type, std::string& data) const {
    char buffer[256] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueA(key, kSubkey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, buffer, &size) !=
        ERROR_SUCCESS)
      return false;
    data.assign(buffer, size);
    return true;
  }

 private:
  std::string path;
  HKEY key = nullptr;
};

class RegistrySettings : public ::testing::Test {
 protected:
  ScratchKey machine{"machine"};
  ScratchKey user{"user"};
  platform::SettingsStore store{kSubkey};
};

TEST_F(RegistrySettings, ValuesRoundTripInTheMachineHiveWhileItIsWritable) {
  platform::RegistryHives::ScopedOverride use({machine.handle(), user.handle()});
  ASSERT_TRUE(store.writeString("FileDialog", "C:\\Presets\\Bass"));
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", -7));

  std::string text;
  int32_t number = 0;
  EXPECT_TRUE(store.readString("filedialog", text));  // names ignore case, as registry names do
  EXPECT_EQ(text, "C:\\Presets\\Bass");
  EXPECT_TRUE(store.readNumber("OrbexStereoOuts", number));
  EXPECT_EQ(number, -7);
  EXPECT_EQ(store.filePath(), std::string("HKEY_LOCAL_MACHINE\\") + kSubkey);

  // Stored as the registry's own types, the string with its terminating zero.
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(machine.stored("FileDialog", type, data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(data, std::string("C:\\Presets\\Bass") + '\0');
  ASSERT_TRUE(machine.stored("OrbexStereoOuts", type, data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_FALSE(user.stored("FileDialog", type, data));
}

TEST_F(RegistrySettings, WithoutAWritableMachineHiveValuesGoToTheUsersHive) {
  machine.removeKeepingHandle();
  platform::RegistryHives::ScopedOverride use({machine.handle(), user.handle()});
  ASSERT_TRUE(store.writeString("OrbexPresets", "D:\\Sounds"));
  ASSERT_TRUE(store.writeNumber("OrbexMonoOuts", 0));

  std::string text;
  int32_t number = 5;
  EXPECT_TRUE(store.readString("OrbexPresets", text));
  EXPECT_EQ(text, "D:\\Sounds");
  EXPECT_TRUE(store.readNumber("OrbexMonoOuts", number));
  EXPECT_EQ(number, 0);
  EXPECT_EQ(store.filePath(), std::string("HKEY_CURRENT_USER\\") + kSubkey);
  DWORD type = 0;
  std::string data;
  EXPECT_TRUE(user.stored("OrbexPresets", type, data));

  platform::SettingsFile all;
  ASSERT_TRUE(store.readAll(all));
  ASSERT_EQ(all.values().size(), 2u);
  EXPECT_EQ(all.find("orbexpresets")->text, "D:\\Sounds");
  EXPECT_EQ(all.find("OrbexMonoOuts")->number, 0);
}

TEST_F(RegistrySettings, TypesDoNotMixAndMissingOrNamelessValuesFail) {
  platform::RegistryHives::ScopedOverride use({machine.handle(), user.handle()});
  std::string text = "kept";
  int32_t number = 3;
  EXPECT_FALSE(store.readString("OrbexECS", text));  // nothing written yet, not even the key
  EXPECT_FALSE(store.readNumber("OrbexECS", number));
  platform::SettingsFile all;
  EXPECT_FALSE(store.readAll(all));

  ASSERT_TRUE(store.writeString("OrbexECS", "00FF"));
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", 1));
  EXPECT_FALSE(store.readNumber("OrbexECS", number));
  EXPECT_FALSE(store.readString("OrbexStereoOuts", text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(number, 3);

  // The empty name is the key's default value, which is not a setting.
  EXPECT_FALSE(store.writeString("", "x"));
  EXPECT_FALSE(store.writeNumber("", 1));

  ASSERT_TRUE(store.readAll(all));
  EXPECT_EQ(all.values().size(), 2u);
}

TEST(RegistrySettingsKey, TheDefaultStoreUsesTheKeyTheEnvironmentNames) {
  ScratchKey machine("environment");
  platform::RegistryHives::ScopedOverride use({machine.handle(), HKEY_CURRENT_USER});
  const std::string key = "software\\orbex-test-key";
  testing_support::ScopedEnvironment named("ORBEX_REGISTRY_KEY", key);
  platform::SettingsStore store;
  EXPECT_EQ(store.folder(), key);
  EXPECT_TRUE(store.writeNumber("OrbexSysGlo", 42));
  HKEY written = nullptr;
  EXPECT_EQ(RegOpenKeyExA(machine.handle(), key.c_str(), 0, KEY_READ, &written), ERROR_SUCCESS);
  if (written) RegCloseKey(written);

  testing_support::ScopedEnvironment unnamed("ORBEX_REGISTRY_KEY", std::nullopt);
  EXPECT_EQ(platform::SettingsStore().folder(), kSubkey);
}

}  // namespace
