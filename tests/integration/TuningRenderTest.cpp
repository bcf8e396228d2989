// A TUN file loaded into the product's tuning moves the pitch the voices render, note by note.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/OrbexPlugin.h"
#include "support/Measure.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

// The fundamental of one held note, measured after its attack.
double renderedHz(testsupport::PluginRig& rig, int32_t note) {
  rig.noteOn(0, note, 100);
  const testsupport::Rendered held = rig.render(22050);
  rig.noteOff(0, note);
  rig.render(4 * 44100);  // let the release end before the next note
  const std::vector<float> steady(held.left.begin() + 4410, held.left.end());
  return testsupport::autocorrelationFrequency(steady, 44100.0);
}

TEST(TuningRender, ATunFileThatMovesNote69MovesOnlyItsRenderedPitch) {
  testsupport::ScratchConfig config;
  testsupport::PluginRig rig(testsupport::RigOptions::inProcess());
  ASSERT_TRUE(rig.start()) << rig.error();
  EXPECT_NEAR(renderedHz(rig, 69), 440.0, 440.0 * 0.002);

  const std::string file = config.path() + "/a432.tun";  // a fresh folder of this test
  std::ofstream(file) << "note 69=6868.2346\n";          // 432 Hz in cents above 8.176 Hz
  rig.object()->tuning().setText(0, TuningModule::kLoadCommand, file.c_str());

  EXPECT_NEAR(renderedHz(rig, 69), 432.0, 432.0 * 0.002);
  const double c5 = 440.0 * std::exp2(3.0 / 12.0);  // not in the file: equal temperament
  EXPECT_NEAR(renderedHz(rig, 72), c5, c5 * 0.002);
}

}  // namespace
