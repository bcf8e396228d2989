/*
 * Builds the parameter table for an instrument's global settings and turns a stored voice-count
 * value into a number of voices. The item strings at the top supply the choices of the list
 * parameters, and compile-time checks tie their lengths to the enums in the header. buildTable
 * then fills the rows, each placed by its enum value, and finalizes the table last.
 */
#include "engine/voice/SynGloIns.h"

#include <algorithm>

#include "engine/voice/ModulationMatrix.h"
#include "modules/TypeTag.h"

namespace {

// The matrix's lists hold the items with each source's and destination's kind.
constexpr const char* kSourceItems = ModulationMatrix::kSourceItems.text;
constexpr const char* kDestinationItems = ModulationMatrix::kDestinationItems.text;

constexpr const char* kFilterTypeItems = "LP12LP24BP12HP12";
constexpr const char* kVoicesItems = "mono  2   3   4   5   6   7   8   9  10  11  12  all";
constexpr const char* kVoicesOlderItems[] = {" 1   2   3   4   5   6   7   8  xxxxxxxxxxxxxxxxall ",
                                             nullptr};

// Usable at compile time, as the static_asserts below need. The text must be non-null and end in a
// zero.
constexpr size_t length(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}
// 18 sources plus the item for -1 (none) make 19 items of 16 characters, 304 in all, so a new
// source needs its item in the same change.
static_assert(length(kSourceItems) == 16 * (SynGloIns::kSourceCount + 1), "16-character items");
static_assert(length(kDestinationItems) == 16 * (SynGloIns::kDestinationCount + 1),
              "16-character items");
static_assert(length(kVoicesItems) == 4 * SynGloIns::kVoicesAll, "4-character items");
// Pins the row numbers: a parameter inserted before kVoices shifts it and stops the build.
static_assert(SynGloIns::kVoices == 95, "the table has 96 parameters");

}  // namespace

uint32_t SynGloIns::typeTag() const {
  // The leading :: picks the free function; without it the name would find this member, which
  // takes no argument.
  return ::typeTag("SYG2");
}

void SynGloIns::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (!adoptTable(tableCell, instrumentCount, kParamCount)) return;
  ParamDesc* row = table_->row(0);
  // clang-format off
  const int32_t lastSource = kSourceCount - 1;
  const int32_t lastDestination = kDestinationCount - 1;

  row[kProgramName]    .defineText     ("PrgName", false, false, nullptr);
  row[kMainVolume]     .defineDecibel  ("Main Vol.", -18, 9, -30);
  row[kScaleCentre]    .defineNote     ("Scal.Centr", 24, 108, 0, 60);
  // Here k counts from 0, and a route keeps its three settings 24 rows apart: k = 2 uses rows 6,
  // 30 and 54.
  for (int32_t k = 0; k < kRoutes; ++k)
    row[kModSource + k].defineList     ("Mod.Source", "", -1, lastSource, 16, -1, kSourceItems);
  for (int32_t k = 0; k < kRoutes; ++k)
    row[kModAmount + k].defineNumeric  ("Mod.Amount", "", 0.0f, -10000, 10000, 4, 0, 5);
  for (int32_t k = 0; k < kRoutes; ++k)
    row[kModDestination + k].defineList("Mod.Dest.", "", -1, lastDestination, 16, -1,
                                        kDestinationItems);
  row[kDmVolume]       .defineOnOff    ("DMVol", 1);
  row[kDmVelocity]     .defineOnOff    ("DMVel", 1);
  row[kDmWheel]        .defineOnOff    ("DMWh ", 1);
  row[kPresetSavePath] .defineText     ("Preset Save Path", false, false, nullptr);
  row[kPresetLoadPath] .defineText     ("Preset Load Path", false, false, nullptr);
  row[kEnvDepth]       .defineNumeric  ("EnvDepth0", "", 0.0f, 0, 100, 2, 100, 0);
  row[kPeToOsc0]       .defineOnOff    ("PE to Osc 0 On", 0);
  row[kPeToOsc1]       .defineOnOff    ("PE to Osc 1 On", 0);
  row[kGlideRetrigAmp] .defineOnOff    ("Glide Retrig AmpEnv", 0);
  row[kGlideRetrigFil] .defineOnOff    ("Glide Retrig FilEnv", 0);
  row[kDetune]         .defineNumeric  ("Detune", "cent", 5.0f, 0, 1000, 1, 0, 0);
  row[kOscBalance]     .defineNumeric  ("Osc Bal", "", 0.0f, 0, 100, 2, 50, 0);
  row[kExactness]      .defineNumeric  ("Exactness", "%", 0.0f, 90, 100, 2, 100, 0);
  row[kFilterType]     .defineList     ("Fil Type", "", 0, 3, 4, 0, kFilterTypeItems);
  row[kFilterInvert]   .defineOnOff    ("Fil Inv", 0);
  // The 2 after the range places the decimal point: a stored 5000 is 50.00 cents.
  row[kSpread]         .defineNumeric  ("Spread", "cent", 4.0f, 0, 5000, 2, 0, 0);
  row[kLfo1Mono]       .defineOnOff    ("LFO 0 Mono ", 0);
  row[kLfo2Mono]       .defineOnOff    ("LFO 1 Mono ", 0);
  row[kLfo3Mono]       .defineOnOff    ("LFO 2 Mono ", 0);
  row[kVoices]         .defineList     ("Voices", "", 1, kVoicesAll, 4, kVoicesAll, kVoicesItems,
                                        kVoicesOlderItems);
  row[kVoices]         .setFlags       (ParamFlags::kInfinityAtMax);
  // clang-format on
  table_->finalize();
}

int32_t SynGloIns::polyphonyFor(int32_t voicesValue, int32_t maxVoices) {
  // 13 or more gives maxVoices; below that, 0 becomes 1, and 12 with a maximum of 8 becomes 8.
  // maxVoices must be at least 1, because std::clamp needs a lower bound that is not above the
  // upper.
  return voicesValue >= kVoicesAll ? maxVoices : std::clamp(voicesValue, 1, maxVoices);
}
