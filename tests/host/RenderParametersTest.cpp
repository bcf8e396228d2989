// orbex-render with the built Orbex.so: --param reaches every parameter by its host name, and
// --info shows each one's label and display as the plug-in formats them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "HostTestSupport.h"
#include "support/ScratchConfig.h"

namespace {

// One row of --info's parameter table.
std::string row(int index, const char* name, const char* label, const char* display) {
  char line[128];
  std::snprintf(line, sizeof line, "%5d  %-24s %-10s %s\n", index, name, label, display);
  return line;
}

TEST(RenderParameters, ParamSetsByHostNameAndInfoShowsLabelsAndDisplays) {
  testsupport::ScratchConfig config;
  const hosttest::ProcessResult result = hosttest::runProgram(
      hosttest::renderPath(),
      {"--plugin", ORBEX_PLUGIN_PATH, "--param", "Main Volume=0", "--param", "Filter Type=1",
       "--param", "Osc 2 Wave 2=0", "--param", "Chorus Wet=0.37", "--param", "Voices=1", "--param",
       "Osc 2 Freerun=1", "--info"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string& out = result.out;
  EXPECT_NE(out.find(row(44, "Main Volume", "dB", "-oo")), std::string::npos) << out;
  EXPECT_NE(out.find(row(10, "Filter Type", "", "HP12")), std::string::npos) << out;
  EXPECT_NE(out.find(row(3, "Osc 2 Wave 2", "", "Sine    ")), std::string::npos) << out;
  EXPECT_NE(out.find(row(54, "Chorus Wet", "%", "37")), std::string::npos) << out;
  EXPECT_NE(out.find(row(52, "Voices", "", "oo")), std::string::npos) << out;
  EXPECT_NE(out.find(row(59, "Osc 2 Freerun", "", "On ")), std::string::npos) << out;
  // Untouched parameters show their defaults.
  EXPECT_NE(out.find(row(15, "Amp-Env Attack", "sec", "0.001")), std::string::npos) << out;
  EXPECT_NE(out.find("Vendor version: 2222\n"), std::string::npos);
}

TEST(RenderParameters, AHiddenEntryIsNoHostNameToSet) {
  testsupport::ScratchConfig config;
  const hosttest::ProcessResult result = hosttest::runProgram(
      hosttest::renderPath(), {"--plugin", ORBEX_PLUGIN_PATH, "--param", "hidden=1", "--info"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("no parameter named 'hidden'"), std::string::npos) << result.err;
}

}  // namespace
