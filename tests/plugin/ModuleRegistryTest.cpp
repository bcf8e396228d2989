/*
 * Checks how the registry gathers modules into groups, gives each group one parameter table, and
 * connects buses and routes to the instances. The tests register instances, let the registry call
 * back into buildTable and setSampleRate, then read the counters and buses that RecordingModule
 * exposes. The fixture supplies the instrument count and tuning before a test registers anything,
 * because both are handed to modules during registration. Groups, bus links and routes have fixed
 * capacities, and the tests fill each one to see the next entry dropped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "modules/TypeTag.h"
#include "plugin/ModuleRegistry.h"

namespace {

// A per-instrument module kind that records what registration does to it.
class RecordingModule : public ModuleBase {
 public:
  explicit RecordingModule(uint32_t tag = ::typeTag("TST0")) : tag_(tag) {}
  uint32_t typeTag() const override { return tag_; }
  void buildTable(ParamTable** cell, int32_t instruments) override {
    // Counted before the adoption check, so the counter shows calls to buildTable, including those
    // of instances that take over a table already in the cell.
    ++builds;
    instrumentsSeen = instruments;
    // The 2 is the number of parameters defined below. A false result skips the definitions, so a
    // table adopted from the cell keeps the values it holds.
    if (!adoptTable(cell, instruments, 2)) return;
    table_->row(0)[0].defineNumeric("Version", "", 0.0f, 200, 9900, 2, 200, 0);
    table_->row(0)[1].defineNumeric("Selector", "", 0.0f, 0, 5, 0, 0, 0);
    table_->finalize();
  }
  void setSampleRate(float rate) override {
    ModuleBase::setSampleRate(rate);
    ++rates;
  }
  // Neither index is checked here. A null result means no applied route has set that bus for the
  // instrument.
  float* instrumentBus(int32_t instrument, int32_t bus) const {
    return instrumentBuses_[instrument][bus];
  }

  int builds = 0;
  int rates = 0;
  int32_t instrumentsSeen = 0;

 private:
  uint32_t tag_;
};

class FixedTuning : public TuningSource {
 public:
  // The note is ignored, since these tests compare only the address of the tuning object.
  float frequencyOfNote(float) const override { return 440.0f; }
  int32_t notesPerOctave() const override { return 12; }
};

// No sample rate is set here, so a test can see what registration does without one. The tuning is
// declared first and is therefore destroyed after the registry that was given its address.
class ModuleRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.setInstrumentCount(2);
    registry.setTuning(&tuning);
  }
  FixedTuning tuning;
  ModuleRegistry registry;
};

TEST_F(ModuleRegistryTest, FixedStrideGroupPreparesEveryInstanceAtOnce) {
  RecordingModule modules[3];
  registry.setSampleRate(48000.0f);
  // The array is contiguous, so instance k is found k strides after the first; the stride must be
  // the size of the concrete class, not of ModuleBase.
  const int32_t index = registry.registerGroup(&modules[0], sizeof(RecordingModule), 2, 3);
  ASSERT_EQ(index, 0);
  const ModuleGroup* group = registry.group(0);
  EXPECT_EQ(group->tag, typeTag("TST0"));
  EXPECT_EQ(group->order, 2);
  EXPECT_EQ(group->count, 3);
  EXPECT_EQ(group->instances[3], nullptr);  // the spare slot stays empty
  for (RecordingModule& module : modules) {
    EXPECT_EQ(module.builds, 1);
    EXPECT_EQ(module.instrumentsSeen, 2);
    EXPECT_EQ(module.tuning(), &tuning);
    EXPECT_EQ(module.getSampleRate(), 48000.0f);
    EXPECT_EQ(module.table(), group->table);  // one table shared by the kind
  }
  EXPECT_NE(group->table, nullptr);
}

TEST_F(ModuleRegistryTest, RateIsHandedOnlyWhenKnown) {
  RecordingModule module;
  registry.registerGroup(&module, sizeof module, 0, 1);
  EXPECT_EQ(module.rates, 0);
}

TEST_F(ModuleRegistryTest, SparseGroupCompletesOnlyAtItsLastInstance) {
  // Each voice is a separate allocation, so no fixed stride leads from one to the next and the
  // instances must be handed over one by one.
  std::vector<std::unique_ptr<RecordingModule>> voices;
  for (int v = 0; v < 24; ++v) voices.push_back(std::make_unique<RecordingModule>());
  const int32_t index = registry.registerGroupSparse(voices[0].get(), 0, 24);
  ASSERT_EQ(index, 0);
  // Registration placed voice 0 and this loop places 1 to 22, which leaves 23 of 24 slots filled
  // and the group still without a table.
  for (int v = 1; v < 23; ++v) ASSERT_TRUE(registry.setGroupInstance(index, v, voices[v].get()));
  EXPECT_EQ(registry.group(index)->table, nullptr);
  for (auto& voice : voices) EXPECT_EQ(voice->builds, 0);

  ASSERT_TRUE(registry.setGroupInstance(index, 23, voices[23].get()));
  EXPECT_NE(registry.group(index)->table, nullptr);
  for (auto& voice : voices) EXPECT_EQ(voice->builds, 1);
}

TEST_F(ModuleRegistryTest, SparseGroupOfOneCompletesAtOnce) {
  RecordingModule module;
  registry.registerGroupSparse(&module, 0, 1);
  EXPECT_EQ(module.builds, 1);
}

TEST_F(ModuleRegistryTest, RefusedRegistrationsAndInstances) {
  RecordingModule module, other;
  EXPECT_EQ(registry.registerGroup(nullptr, sizeof module, 0, 1), -1);
  EXPECT_EQ(registry.registerGroup(&module, 0, 0, 1), -1);
  EXPECT_EQ(registry.registerGroup(&module, sizeof module, 0, 0), -1);
  EXPECT_EQ(registry.registerGroupSparse(&module, 0, -1), -1);
  EXPECT_EQ(registry.groupCount(), 0);

  // Slot 0 is taken and slot 1 stays open, so the calls below fail for their own bad argument and
  // not because the group is already full. As the group stays incomplete, nothing is built.
  const int32_t index = registry.registerGroupSparse(&module, 0, 2);
  EXPECT_FALSE(registry.setGroupInstance(index, 2, &other));
  EXPECT_FALSE(registry.setGroupInstance(index, -1, &other));
  EXPECT_FALSE(registry.setGroupInstance(index + 1, 1, &other));
  EXPECT_FALSE(registry.setGroupInstance(index, 1, nullptr));
  EXPECT_EQ(other.builds, 0);
}

TEST_F(ModuleRegistryTest, At160GroupsFurtherRegistrationsAreDropped) {
  std::vector<std::unique_ptr<RecordingModule>> modules;
  for (int g = 0; g < ModuleRegistry::kMaxGroups + 1; ++g) {
    // Adding g gives each module a tag of its own, so the limit is met by distinct kinds. The loop
    // runs 161 times: g = 159 still gets index 159, g = 160 gets -1.
    modules.push_back(std::make_unique<RecordingModule>(typeTag("TSTA") + g));
    const int32_t index =
        registry.registerGroup(modules.back().get(), sizeof(RecordingModule), 0, 1);
    EXPECT_EQ(index, g < ModuleRegistry::kMaxGroups ? g : -1);
  }
  EXPECT_EQ(registry.groupCount(), 160);
  EXPECT_EQ(modules.back()->builds, 0);
}

TEST_F(ModuleRegistryTest, SharedBusReachesEveryInstanceUntil64Links) {
  RecordingModule modules[2];
  float bus[512] = {};
  const float silent[512] = {};
  registry.registerGroup(&modules[0], sizeof(RecordingModule), 0, 2);
  registry.registerSharedBus(bus, 0, 0, silent);
  for (RecordingModule& module : modules) EXPECT_EQ(module.sharedBus(0), bus);

  float other[512] = {};
  registry.registerSharedBus(other, 0, 0, nullptr);  // no silent source
  registry.registerSharedBus(nullptr, 0, 0, silent);
  registry.registerSharedBus(other, -1, 0, silent);
  registry.registerSharedBus(other, 5, 0, silent);  // no such group
  EXPECT_EQ(registry.sharedBusLinkCount(), 1);
  EXPECT_EQ(modules[0].sharedBus(0), bus);

  // One link exists already, so 63 more bring the total to 64. The link to slot 2 that follows is
  // the 65th and leaves that slot null.
  for (int i = 1; i < ModuleRegistry::kMaxSharedBusLinks; ++i)
    registry.registerSharedBus(bus, 0, 1, silent);
  registry.registerSharedBus(other, 0, 2, silent);
  EXPECT_EQ(registry.sharedBusLinkCount(), 64);
  EXPECT_EQ(modules[1].sharedBus(2), nullptr);
}

TEST_F(ModuleRegistryTest, EqualRouteIsNotAddedTwice) {
  float bus[512], other[512];
  EXPECT_TRUE(registry.registerInstrumentRoute("Osc 0", 3, 0, bus, -1, 0));
  EXPECT_FALSE(registry.registerInstrumentRoute("Osc 0", 3, 0, bus, -1, 0));
  // The name takes no part in the comparison, so a new name alone does not make a new route.
  EXPECT_FALSE(registry.registerInstrumentRoute("another name", 3, 0, bus, -1, 0));
  // Any differing field makes a new route.
  EXPECT_TRUE(registry.registerInstrumentRoute("Osc 0", 4, 0, bus, -1, 0));
  EXPECT_TRUE(registry.registerInstrumentRoute("Osc 0", 3, 1, bus, -1, 0));
  EXPECT_TRUE(registry.registerInstrumentRoute("Osc 0", 3, 0, other, -1, 0));
  // This differs from the first route in the selector parameter, and the next one differs from
  // this in the selector value alone. Together with the first, the five variants give six routes.
  EXPECT_TRUE(registry.registerInstrumentRoute("Osc 0", 3, 0, bus, 7, 0));
  EXPECT_TRUE(registry.registerInstrumentRoute("Osc 0", 3, 0, bus, 7, 1));
  EXPECT_EQ(registry.routeCount(), 6);
  EXPECT_STREQ(registry.route(0)->name, "Osc 0");
}

TEST_F(ModuleRegistryTest, At128RoutesFurtherRoutesAreDropped) {
  float bus[512];
  for (int r = 0; r < ModuleRegistry::kMaxRoutes; ++r)
    ASSERT_TRUE(registry.registerInstrumentRoute("r", r, 0, bus, -1, 0));
  // Group 500 was not used in the loop, so the refusal comes from the full list and not from the
  // check for equal routes.
  EXPECT_FALSE(registry.registerInstrumentRoute("r", 500, 0, bus, -1, 0));
  EXPECT_EQ(registry.routeCount(), 128);
}

TEST_F(ModuleRegistryTest, RoutesApplyInOrderAndSelectorsGateThem) {
  RecordingModule writers[2];
  RecordingModule selector(typeTag("SEL0"));
  registry.registerGroup(&writers[0], sizeof(RecordingModule), 0, 2);
  registry.registerGroup(&selector, sizeof selector, 0, 1);
  float plain[512], whenTwo[512], whenThree[512];
  registry.registerInstrumentRoute("plain", 0, 0, plain, -1, 0);
  // Both gated routes aim at bus 1, so the buffer found there tells which of them was applied. The
  // last two arguments are the selector's parameter and the value it must hold.
  registry.registerInstrumentRoute("two", 0, 1, whenTwo, 1, 2);
  registry.registerInstrumentRoute("three", 0, 1, whenThree, 1, 3);
  // A route to an absent group is accepted here and has no effect when the routes are applied.
  registry.registerInstrumentRoute("missing group", 9, 0, plain, -1, 0);

  selector.setValue(1, 1, 3);  // instrument 1 selects the third route
  registry.applyInstrumentRoutes(1, &selector);
  for (RecordingModule& writer : writers) {
    EXPECT_EQ(writer.instrumentBus(1, 0), plain);
    EXPECT_EQ(writer.instrumentBus(1, 1), whenThree);
    EXPECT_EQ(writer.instrumentBus(0, 0), nullptr);  // other instruments untouched
  }
  // Without a selector module, gated routes do not apply.
  registry.applyInstrumentRoutes(0, nullptr);
  EXPECT_EQ(writers[0].instrumentBus(0, 0), plain);
  EXPECT_EQ(writers[0].instrumentBus(0, 1), nullptr);
}

TEST_F(ModuleRegistryTest, ClearForgetsGroupsButReregistrationAdoptsTheTables) {
  RecordingModule module;
  registry.registerGroup(&module, sizeof module, 0, 1);
  // The value 4 marks the table: it can be read back after the second registration only if the
  // table was adopted and not defined anew.
  module.setValue(0, 1, 4);
  ParamTable* table = registry.group(0)->table;
  float bus[512];
  registry.registerInstrumentRoute("r", 0, 0, bus, -1, 0);

  registry.clear();
  EXPECT_EQ(registry.groupCount(), 0);
  EXPECT_EQ(registry.routeCount(), 0);
  EXPECT_EQ(registry.group(0), nullptr);

  registry.registerGroup(&module, sizeof module, 0, 1);
  EXPECT_EQ(registry.group(0)->table, table);
  EXPECT_EQ(module.value(0, 1), 4);
  EXPECT_TRUE(registry.registerInstrumentRoute("r", 0, 0, bus, -1, 0));

  // A different kind in that slot starts from an empty cell.
  registry.clear();
  RecordingModule otherKind(typeTag("TST9"));
  registry.registerGroup(&otherKind, sizeof otherKind, 0, 1);
  EXPECT_NE(registry.group(0)->table, table);
}

}  // namespace
