/*
 * Checks the defaults of SysGlo and how its parameters travel to and from the stored record
 * OrbexSysGlo. Changes are stored only after loadFromRegistry has been called once, so the order
 * of loading and setting decides what a later module sees.
 */
#include <gtest/gtest.h>

#include "platform/ScratchFolder.h"
#include "settings/RegistryStore.h"
#include "settings/SysGlo.h"
#include "support/ScratchConfig.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;

class SysGloTest : public ::testing::Test {
 protected:
  testsupport::ScratchConfig scratch;  // the settings store of this test alone
  RegistryStore registry;
  ParamTable* cell = nullptr;
  // Leaves cell pointing at the table of the newest module, even while an earlier module is still
  // alive.
  std::unique_ptr<SysGlo> make() {
    auto module = std::make_unique<SysGlo>("Orbex");
    cell = nullptr;
    module->buildTable(&cell);
    return module;
  }
};

TEST_F(SysGloTest, FreshInstallationDefaults) {
  auto sysGlo = make();
  char text[16];
  sysGlo->formatValue(0, SysGlo::kKnobMovement, text, sizeof text);
  EXPECT_STREQ(text, " Linear ");
  EXPECT_EQ(sysGlo->value(0, SysGlo::kPadVelocity), 1);
  sysGlo->formatValue(0, SysGlo::kPanMode, text, sizeof text);
  EXPECT_STREQ(text, "EqPow");
  EXPECT_EQ(sysGlo->registryName(), "OrbexSysGlo");
  // The undefined parameter is stored as one zero word.
  EXPECT_EQ(sysGlo->table()->stateSize(0), 12 + 4 + 4 + (4 + 12) + 4 + 4 + (4 + 8));
}

TEST_F(SysGloTest, WritesTheRegistryOnlyAfterTheFirstLoad) {
  auto sysGlo = make();
  sysGlo->setValue(0, SysGlo::kKnobMovement, 0);
  std::vector<uint8_t> stored;
  EXPECT_FALSE(registry.readHexRecord("OrbexSysGlo", stored));

  EXPECT_FALSE(sysGlo->loadFromRegistry());  // nothing stored yet, but syncing starts
  sysGlo->setValue(0, SysGlo::kPadVelocity, 0);
  ASSERT_TRUE(registry.readHexRecord("OrbexSysGlo", stored));

  auto next = make();
  EXPECT_TRUE(next->loadFromRegistry());
  EXPECT_TRUE(next->isLoaded());
  // This value was set before syncing began, yet it arrives: the later change of kPadVelocity
  // stored the other parameter along with it.
  EXPECT_EQ(next->value(0, SysGlo::kKnobMovement), 0);
  EXPECT_EQ(next->value(0, SysGlo::kPadVelocity), 0);
}

}  // namespace
