// The host parameters and host capabilities of the built Orbex.so, as a host sees them through
// the binary interface: names, labels, displays, entries that refuse writes, the tuning
// reference heard in rendered audio, what the plug-in says about itself, and the machine-wide
// settings kept in the settings store.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/Measure.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

using testsupport::PluginRig;
using testsupport::RigOptions;

// A hidden entry: its index lies past the 60 announced parameters, yet it is written and read like
// a visible one. The tuning test relies on positions 0 to 1 covering 415.3 to 466.2 Hz linearly.
constexpr int32_t kGloTune = 67;
// Position 0 is Circular and 1 is Linear, the value an instance starts with when nothing is
// stored.
constexpr int32_t kKnobMovement = 90;

// Indexed by entry number, so the order matters: the tests address parameters by index. The
// reserved names hold their places and keep the later ones where they are, such as Main Volume at
// 44.
const char* const kVisibleNames[60] = {"Osc 1 Wave 1",     "Osc 2 Wave 1",
                                       "Osc 1 Wave 2",     "Osc 2 Wave 2",
                                       "Osc 1 Range 1",    "Osc 2 Range 1",
                                       "Osc 1 Range 2",    "Osc 2 Range 2",
                                       "Osc 1 Mix",        "Osc 2 Mix",
                                       "Filter Type",      "Filter Cutoff",
                                       "Filter Resonance", "Filter Env-Depth",
                                       "Filter Env Mode",  "Amp-Env Attack",
                                       "Fil-Env Attack",   "Amp-Env Decay",
                                       "Fil-Env Decay",    "Amp-Env Sustain",
                                       "Fil-Env Sustain",  "Amp-Env Fade",
                                       "Fil-Env Fade",     "Amp-Env Release",
                                       "Fil-Env Release",  "LFO 1 Attack",
                                       "reserved",         "reserved",
                                       "LFO 1 Wave",       "reserved",
                                       "reserved",         "LFO 1 Frequency",
                                       "reserved",         "reserved",
                                       "LFO 1 Mono",       "reserved",
                                       "reserved",         "LFO 1 Sync",
                                       "reserved",         "reserved",
                                       "Mod Amount 1",     "Mod Amount 2",
                                       "Mod Amount 3",     "Mod Amount 4",
                                       "Main Volume",      "Glide Time",
                                       "Glide Mode",       "Glide Bend",
                                       "Glide Time/Rate",  "Detune",
                                       "Osc Balance",      "Precision",
                                       "Voices",           "Spread",
                                       "Chorus Wet",       "Chorus Time",
                                       "Chorus Rate",      "Drive",
                                       "Osc 1 Freerun",    "Osc 2 Freerun"};

// Each test gets a fresh, started instance, so a position set in one test cannot reach the next.
class HostParametersBinary : public ::testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so the bodies use the plug-in
  // without checking again that it started.
  void SetUp() override { ASSERT_TRUE(rig.start()) << rig.error(); }
  VstPlugin& vst() { return rig.plugin(); }

  // Declared before the rig because members are built in order and destroyed in reverse: the
  // scratch configuration is in place before the plug-in loads and outlasts it.
  testsupport::ScratchConfig config;
  PluginRig rig{RigOptions::library(ORBEX_PLUGIN_PATH)};
};

TEST_F(HostParametersBinary, NamesOfTheVisibleEntriesThenHiddenThenReserved) {
  ASSERT_EQ(vst().numParams(), 60);
  for (int32_t k = 0; k < 60; ++k) {
    EXPECT_EQ(vst().parameterName(k), kVisibleNames[k]) << k;
    // Instruments lie 256 indices apart, so entry k of instrument 1 is asked for as 256 + k, well
    // past the 60 parameters the effect announces.
    EXPECT_EQ(vst().parameterName(256 + k), kVisibleNames[k]) << "instrument 1, entry " << k;
  }
  // Both ends of the hidden range, 60 and 96, are checked, and the same split in other
  // instruments: 512 + 96 is entry 96 of instrument 2. From 97 to the end of the block at 255 the
  // name is reserved.
  for (int32_t k : {60, 61, 64, 90, 96, 256 + 60, 512 + 96})
    EXPECT_EQ(vst().parameterName(k), "hidden") << k;
  for (int32_t k : {97, 128, 255, 256 + 97}) EXPECT_EQ(vst().parameterName(k), "reserved") << k;
  EXPECT_EQ(vst().findParameter("Main Volume"), 44);
}

TEST_F(HostParametersBinary, LabelsAndDisplaysOfEveryKind) {
  struct Case {
    const char* kind;
    int32_t entry;
    float position;
    const char* label;
    // Compared character for character, so padding belongs to the expected text: the trailing
    // blanks after Sine and the blanks around Off must be there.
    const char* display;
  };
  // Positions are normalised, so the expected texts follow from the entry's range: entry 40 reads
  // -1.00 at 0 and -0.500 at 0.25, a quarter of the way from -1 to 1, and entry 54 reads 37 at
  // 0.37.
  const Case cases[] = {
      {"list", 0, 0.0f, "", "Sine    "},
      {"list from -2", 4, 0.0f, "", "32\""},
      {"list, top", 10, 1.0f, "", "HP12"},
      {"note values", 37, 0.0f, "Notes", " Off "},
      {"infinity at the maximum", 52, 1.0f, "", "oo"},
      {"list, lowest item", 52, 0.0f, "", "mono"},
      {"on/off", 58, 1.0f, "", "On "},
      {"on/off, off", 58, 0.0f, "", "Off"},
      {"seconds, 3 decimals", 15, 1.0f, "sec", "10.000"},
      {"negative fixed point", 21, 0.0f, "", "-10.00"},
      {"width-cut fixed point", 40, 0.25f, "", "-0.500"},
      {"width-cut whole negative", 40, 0.0f, "", "-1.00"},
      {"whole number", 12, 1.0f, "", "100"},
      {"percent", 54, 0.37f, "%", "37"},
      {"level, silence", 44, 0.0f, "dB", "-oo"},
      {"level, top", 44, 1.0f, "dB", "9.0"},
      {"cents", 49, 1.0f, "cent", "100.0"},
      {"hidden, one decimal", kGloTune, 1.0f, "", "466.2"},
      {"hidden list", kKnobMovement, 0.0f, "", "Circular"},
  };
  // All rows run on one instance. Rows that share an entry, such as 44 at 0 and at 1, work because
  // each writes its own position before reading.
  for (const Case& c : cases) {
    vst().setParameter(c.entry, c.position);
    EXPECT_EQ(vst().parameterLabel(c.entry), c.label) << c.kind;
    EXPECT_EQ(vst().parameterDisplay(c.entry), c.display) << c.kind;
  }
  // Entries without a module, and a path shown as its file name.
  EXPECT_EQ(vst().parameterLabel(60), "-");
  EXPECT_EQ(vst().parameterDisplay(60), "-");
  EXPECT_EQ(vst().parameterDisplay(70), "12 Tone Equal");
}

TEST_F(HostParametersBinary, TheDummyAndTheReadOnlyEntriesChangeNothing) {
  const std::vector<uint8_t> bank = vst().getChunk(false);
  // Two empty chunks would compare equal below, so the snapshot must hold something for that
  // comparison to mean anything.
  ASSERT_FALSE(bank.empty());
  for (int32_t entry : {61, 70, 95, 96})
    for (float position : {0.0f, 0.6f, 1.0f}) vst().setParameter(entry, position);
  EXPECT_EQ(vst().getChunk(false), bank);
  EXPECT_EQ(vst().parameterDisplay(70), "12 Tone Equal");

  // The read-only twins follow their entries.
  vst().setParameter(53, 0.4f);
  vst().setParameter(54, 0.9f);
  // Compared without a tolerance: entry 95 must return the very float that entry 53 returns.
  EXPECT_EQ(vst().getParameter(95), vst().getParameter(53));
  EXPECT_EQ(vst().getParameter(96), vst().getParameter(54));
  EXPECT_EQ(vst().parameterDisplay(96), "90");
}

// The pitch of a held note at the rig's rate, by autocorrelation of its steady part.
double notePitch(PluginRig& rig, int32_t note) {
  rig.noteOn(0, note, 100);
  const testsupport::Rendered held = rig.render(44100);
  rig.noteOff(0, note);
  // Half a second of release is rendered and thrown away, so the tail of this note does not mix
  // into the next measurement on the same rig.
  rig.render(22050);
  // Drops the first 4410 samples, 0.1 s, so the attack does not disturb the measured period; 39690
  // samples remain.
  const std::vector<float> steady(held.left.begin() + 4410, held.left.end());
  return testsupport::autocorrelationFrequency(steady, 44100.0);
}

TEST_F(HostParametersBinary, GloTuneAt466Point2RaisesEveryNoteASemitone) {
  const double semitone = std::exp2(1.0 / 12.0);
  const double tuning = 466.2 / 440.0;  // a semitone within 1.3 cents
  for (int32_t note : {45, 69, 81}) {
    // Note 45 lies two octaves below 69 and gives 110 Hz, note 69 gives 440 Hz and note 81 gives
    // 880 Hz.
    const double reference = 440.0 * std::exp2((note - 69) / 12.0);
    // Solves the linear range for 440.0 Hz in tenths of a hertz: 247 / 509, about 0.485. It is set
    // again in every round because the round before leaves the entry at 1.
    vst().setParameter(kGloTune, (4400.0f - 4153.0f) / (4662.0f - 4153.0f));
    const double at440 = notePitch(rig, note);
    // The tolerance of 0.2 % is about 3.5 cents, while a semitone is about 5.9 %, so it cannot
    // hide a tuning that did not take effect.
    EXPECT_NEAR(at440, reference, reference * 0.002) << note;
    vst().setParameter(kGloTune, 1.0f);
    const double raised = notePitch(rig, note);
    EXPECT_NEAR(raised, reference * tuning, reference * 0.002) << note;
    // The ratio of the two measurements does not use the computed reference, so it checks the
    // interval on its own.
    EXPECT_NEAR(raised / at440, semitone, 0.003) << note;
  }
}

TEST_F(HostParametersBinary, WhatThePluginSaysAboutItself) {
  EXPECT_EQ(vst().effectName(), "Orbex");
  EXPECT_EQ(vst().productString(), "Orbex");
  EXPECT_EQ(vst().vendorString(), "Quirtel");
  EXPECT_EQ(vst().vendorVersion(), 2222);
  EXPECT_EQ(vst().plugCategory(), kPlugCategSynth);
  EXPECT_EQ(vst().keysRequired(), 0);  // the interface's inverse: 0 = keys wanted
  EXPECT_EQ(vst().canDo("receiveVstEvents"), 1);
  EXPECT_EQ(vst().canDo("receiveVstMidiEvent"), 1);
  EXPECT_EQ(vst().canDo("sendVstEvents"), 1);
  EXPECT_EQ(vst().canDo("midiProgramNames"), 1);
  // In this interface -1 is a definite no, while 0 would only mean that the plug-in does not know
  // the question.
  EXPECT_EQ(vst().canDo("sendVstMidiEvent"), -1);
  EXPECT_EQ(vst().canDo("receiveVstTimeInfo"), -1);
  // Index 7 lies beyond the effect's two outputs and must still be described just like the first
  // two.
  for (int32_t index : {0, 1, 7}) {
    VstPinProperties pin{};
    ASSERT_TRUE(vst().outputProperties(index, pin));
    EXPECT_STREQ(pin.label, "Orbex") << index;
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo) << index;
  }
  EXPECT_EQ(vst().vendorSpecific(vstFourCharCode('s', 't', 'C', 'A'),
                                 vstFourCharCode('W', 'h', 'e', 'e'), nullptr, 1.0f),
            0);  // no editor yet
}

// The knob movement is the machine's: it reaches the settings store only once the first
// resume has read it, and every instance started later reads it back.
TEST(SystemGlobalSettings, PersistAcrossInstancesFromTheFirstResumeOn) {
  testsupport::ScratchConfig config;
  {
    PluginRig first(RigOptions::library(ORBEX_PLUGIN_PATH));
    ASSERT_TRUE(first.load()) << first.error();
    // Opened by hand, without a resume, so that the entry can be written while the store must
    // still be left alone.
    first.plugin().open();
    EXPECT_EQ(first.plugin().getParameter(kKnobMovement), 1.0f);  // " Linear " by default
    first.plugin().setParameter(kKnobMovement, 0.0f);
    EXPECT_FALSE(config.storeWritten());
    ASSERT_TRUE(first.start());
    EXPECT_EQ(first.plugin().parameterDisplay(kKnobMovement), "Circular");
    // The entry already stands at 0, so it goes to 1 and back: two real changes after the resume,
    // ending on the value that differs from the default.
    first.plugin().setParameter(kKnobMovement, 1.0f);
    first.plugin().setParameter(kKnobMovement, 0.0f);
    EXPECT_TRUE(config.storeWritten());
  }
  PluginRig second(RigOptions::library(ORBEX_PLUGIN_PATH));
  ASSERT_TRUE(second.load());
  second.plugin().open();
  // The store already holds 0, yet the entry still shows the default: opening alone does not read
  // the store.
  EXPECT_EQ(second.plugin().getParameter(kKnobMovement), 1.0f);
  ASSERT_TRUE(second.start());
  EXPECT_EQ(second.plugin().getParameter(kKnobMovement), 0.0f);
}

}  // namespace
