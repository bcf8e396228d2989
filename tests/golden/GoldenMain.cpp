// The golden suite's entry. Run with --update it renders everything once and rewrites
// golden-hashes.txt instead of testing (`make golden-update`). Do that only on a commit whose
// sound and stored bytes are known to be right: every later difference is then a change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "GoldenFacts.h"

namespace {

int update() {
  golden::Facts all;
  std::string error;
  for (const golden::FactoryProgram& program : golden::factoryPrograms()) {
    const golden::Facts facts = golden::programFacts(program, error);
    if (facts.empty()) {
      std::fprintf(stderr, "%s: %s\n", program.key.c_str(), error.c_str());
      return 1;
    }
    all.insert(facts.begin(), facts.end());
  }
  const golden::Facts demo = golden::demoFacts(error);
  if (demo.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  all.insert(demo.begin(), demo.end());
  if (!golden::writeRecorded(golden::recordedPath(), all)) {
    std::fprintf(stderr, "cannot write %s\n", golden::recordedPath().c_str());
    return 1;
  }
  std::printf("wrote %zu hashes to %s\n", all.size(), golden::recordedPath().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--update") == 0) return update();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
