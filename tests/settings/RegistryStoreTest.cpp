/*
 * Writes named values into a scratch settings folder and checks what comes back through
 * RegistryStore. Numbers, strings and binary records share one set of names, and a record is kept
 * as a string of hex digits. Where the stored form matters, a platform::SettingsStore reads or
 * writes the same value directly, so both classes must resolve to the same folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/ScratchFolder.h"
#include "platform/SettingsStore.h"
#include "settings/RegistryStore.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;

// The member order matters: configHome takes its value from scratch, and registry is constructed
// only once the environment variable points at the scratch folder.
class RegistryStoreTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  ScopedEnvironment configHome{"ORBEX_CONFIG_HOME", scratch.path()};
  RegistryStore registry;
};

TEST_F(RegistryStoreTest, OutputCountsWrittenAtCloseAreThereForTheNextProcess) {
  ASSERT_TRUE(registry.writeNumber("OrbexStereoOuts", 1));
  ASSERT_TRUE(registry.writeNumber("OrbexMonoOuts", 0));
  ASSERT_TRUE(registry.writeString("OrbexLoadPresetPath0", "/home/ann/OrbexFx/DemoFx/Bass/A.fxp"));
  // A new store in a second process cannot see anything that lives only in the parent's registry
  // after the fork, so the values must have left the parent by then.
  pid_t child = fork();
  if (child == 0) {
    RegistryStore fresh;
    int32_t stereo = -1, mono = -1;
    char path[320];
    bool good = fresh.readNumber("OrbexStereoOuts", stereo) && stereo == 1 &&
                fresh.readNumber("OrbexMonoOuts", mono) && mono == 0 &&
                fresh.readString("OrbexLoadPresetPath0", path, sizeof path) &&
                std::strcmp(path, "/home/ann/OrbexFx/DemoFx/Bass/A.fxp") == 0;
    // _exit keeps the child from running the remaining tests or the parent's exit handlers; its
    // exit status is its whole report.
    _exit(good ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(RegistryStoreTest, AStringLongerThanTheBufferIsNotReadAndTheDefaultStays) {
  ASSERT_TRUE(registry.writeString("FileDialog", "abcdefghi"));  // 9 characters
  // Nine characters and the terminator need 10 bytes, so size 10 is the smallest that succeeds and
  // 9 already fails.
  struct Case {
    int32_t size;
    bool read;
  } cases[] = {{11, true}, {10, true}, {9, false}, {1, false}, {0, false}};
  for (const Case& c : cases) {
    char buffer[16];
    // The fill shows that a refused read writes nothing, not even a terminator in the first byte.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(registry.readString("FileDialog", buffer, c.size), c.read) << c.size;
    if (c.read) {
      EXPECT_STREQ(buffer, "abcdefghi");
    } else {
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(16, 'x')) << c.size;
    }
  }
  char buffer[8] = "keep";
  EXPECT_FALSE(registry.readString("NoSuchValue", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "keep");
}

// Unlike readString, a failed readNumber does not keep the caller's default, so a default has to
// be applied after the call.
TEST_F(RegistryStoreTest, ReadNumberZeroesItsOutputEvenWhenItFails) {
  int32_t number = 1234;
  EXPECT_FALSE(registry.readNumber("OrbexStereoOuts", number));
  EXPECT_EQ(number, 0);
  ASSERT_TRUE(registry.writeString("OrbexStereoOuts", "2"));  // a string is not a number
  number = 1234;
  EXPECT_FALSE(registry.readNumber("OrbexStereoOuts", number));
  EXPECT_EQ(number, 0);
}

TEST_F(RegistryStoreTest, TheControllerTableIsStoredAs2096UpperCaseDigits) {
  std::vector<uint8_t> record(1048);
  // Since 37 is odd, 256 successive bytes all differ, so the record covers every byte value.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 37 + 11);
  ASSERT_TRUE(registry.writeHexRecord("OrbexECS", record.data(), 1048));

  std::string stored;
  ASSERT_TRUE(platform::SettingsStore().readString("OrbexECS", stored));
  ASSERT_EQ(stored.size(), 2096u);
  EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(stored.substr(0, 6), "0B3055");  // 11, 48, 85: high digit first

  std::vector<uint8_t> read;
  ASSERT_TRUE(registry.readHexRecord("OrbexECS", read));
  EXPECT_EQ(read, record);
}

TEST(RegistryStoreHex, DecodingRules) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"", {}},
      {"00FF7F80", {0x00, 0xFF, 0x7F, 0x80}},
      {"ab", {0x00}},  // lower-case letters are not digits
      {"aB", {0x0B}},
      {"ABC", {0xAB}},  // an odd final digit is ignored
      {"7", {}},
      {"G1Z-", {0x01, 0x00}},  // any other character counts as 0
      {"1 2\n", {0x10, 0x20}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RegistryStore::decodeHex(c.text, std::strlen(c.text)), c.bytes) << c.text;
  // Decoding stops at the null character although the length says 5; counting it as 0 would give a
  // second byte, 0x03. The literal is in two pieces because "\034" would be a single octal escape.
  EXPECT_EQ(RegistryStore::decodeHex("12\0"
                                     "34",
                                     5),
            (std::vector<uint8_t>{0x12}));
  EXPECT_EQ(RegistryStore::encodeHex("\x00\x0f\xf0\xff", 4), "000FF0FF");
}

TEST_F(RegistryStoreTest, HexRecordReadsAreLimitedByTheirBuffer) {
  platform::SettingsStore store;
  // The longest text that reads is 4095 digits: 2047 pairs, with the odd last digit dropped. One
  // digit more fails the whole read instead of shortening it.
  struct Case {
    size_t digits;
    bool read;
    size_t bytes;
  } cases[] = {{4094, true, 2047}, {4095, true, 2047}, {4096, false, 0}, {0, true, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(store.writeString("OrbexSysGlo", std::string(c.digits, '1')));
    std::vector<uint8_t> bytes{9, 9, 9};
    EXPECT_EQ(registry.readHexRecord("OrbexSysGlo", bytes), c.read) << c.digits;
    if (c.read) {
      EXPECT_EQ(bytes, std::vector<uint8_t>(c.bytes, 0x11)) << c.digits;
    } else {
      EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 9, 9})) << "left as it was";
    }
  }
  std::vector<uint8_t> bytes{1};
  EXPECT_FALSE(registry.readHexRecord("Missing", bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>{1});
}

TEST_F(RegistryStoreTest, BadArgumentsFailWithoutTouchingTheStore) {
  char buffer[4];
  int32_t number = 0;
  EXPECT_FALSE(registry.writeString(nullptr, "x"));
  EXPECT_FALSE(registry.writeString("A", nullptr));
  EXPECT_FALSE(registry.readString(nullptr, buffer, 4));
  EXPECT_FALSE(registry.readString("A", nullptr, 4));
  EXPECT_FALSE(registry.readNumber(nullptr, number));
  EXPECT_FALSE(registry.writeNumber(nullptr, 1));
  EXPECT_FALSE(registry.writeHexRecord("A", nullptr, 3));
  EXPECT_FALSE(registry.writeHexRecord("A", "x", -1));
  EXPECT_FALSE(std::ifstream(scratch / "registry").good());
  // A null pointer is accepted when the size is 0, and the empty record then reads back as
  // present, unlike a missing one.
  EXPECT_TRUE(registry.writeHexRecord("Empty", nullptr, 0));
  std::vector<uint8_t> bytes{5};
  EXPECT_TRUE(registry.readHexRecord("Empty", bytes));
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
