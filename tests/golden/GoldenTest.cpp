// Every factory program and the demo song still sound and store exactly as recorded. A failure
// names the program and what changed; when the change is meant, `make golden-update` records it.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "GoldenFacts.h"

namespace {

const golden::Facts& recorded() {
  static const golden::Facts facts = golden::readRecorded(golden::recordedPath());
  return facts;
}

// The recorded sound is the Linux build's. On Windows the C runtime's math functions round some
// results differently in the last bit, so there only the stored bytes (chunks, FXP files) must
// be the recorded ones; the sound is held to the Linux build's within -100 dB by
// scripts/windows/cross-check.sh.
#ifdef _WIN32
constexpr bool kSoundRecordedHere = false;
#else
constexpr bool kSoundRecordedHere = true;
#endif

bool isSound(const std::string& key) {
  const std::string suffix = "|audio";
  return key.size() >= suffix.size() &&
         key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void expectRecorded(const golden::Facts& facts) {
  for (const auto& [key, hash] : facts) {
    if (isSound(key) && !kSoundRecordedHere) continue;
    const auto found = recorded().find(key);
    if (found == recorded().end())
      ADD_FAILURE() << key << " is not recorded (run make golden-update if it is new)";
    else
      EXPECT_EQ(hash, found->second) << key << " changed";
  }
}

class FactoryProgramGolden : public ::testing::TestWithParam<golden::FactoryProgram> {};

TEST_P(FactoryProgramGolden, PlaysAndStoresAsRecorded) {
  std::string error;
  const golden::Facts facts = golden::programFacts(GetParam(), error);
  ASSERT_FALSE(facts.empty()) << error;
  expectRecorded(facts);
}

// Test names of letters and digits only, so each program is its own ctest entry.
std::string caseName(const ::testing::TestParamInfo<golden::FactoryProgram>& info) {
  std::string name;
  for (char c : info.param.key)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Library, FactoryProgramGolden,
                         ::testing::ValuesIn(golden::factoryPrograms()), caseName);

TEST(DemoSongGolden, PlaysAsRecorded) {
  if (!kSoundRecordedHere) GTEST_SKIP() << "the demo's sound is the cross check's on this system";
  std::string error;
  const golden::Facts facts = golden::demoFacts(error);
  ASSERT_FALSE(facts.empty()) << error;
  expectRecorded(facts);
}

// A program taken out of the library (or renamed) leaves stale lines; the record and the
// library hold the same programs.
TEST(GoldenRecord, NamesExactlyTheProgramsOfTheLibrary) {
  std::set<std::string> made;
  for (const golden::FactoryProgram& program : golden::factoryPrograms()) made.insert(program.key);
  ASSERT_FALSE(made.empty()) << "no factory programs were built";
  std::set<std::string> inRecord;
  for (const auto& [key, hash] : recorded())
    if (key.rfind("demo|", 0) != 0) inRecord.insert(key.substr(0, key.find('|')));
  EXPECT_EQ(inRecord, made);
}

}  // namespace
