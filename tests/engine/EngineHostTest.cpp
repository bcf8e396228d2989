// What the engine asks of its host while it renders: its own parts (pool, voices, instruments)
// it was handed once, so only the host's own matters remain — the note calls and the settings
// they read at a note's start, and the global pitch offset each chunk.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "EngineHarness.h"

namespace {

std::string listOf(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += call + " ";
  return text;
}

TEST(EngineHost, RenderingAsksTheHostOnlyForWhatIsItsOwn) {
  auto h = std::make_unique<EngineHarness>();
  // A note's start: the note calls, the settings a voice reads then, its random draws.
  h->expectedDuringRender = std::set<std::string>{
      "acceptsNote", "noteOn", "velocityCurve", "pitchBendAmount", "random15", "globalPitchOffset"};
  for (int32_t note : {60, 64, 67}) h->noteOn(note, 100);
  h->render(512);
  EXPECT_EQ(listOf(h->unexpectedCalls), "") << "a block with note-ons";

  // A held chord: nothing but the global tuning each chunk.
  h->expectedDuringRender = std::set<std::string>{"globalPitchOffset"};
  h->render(8192);
  EXPECT_EQ(listOf(h->unexpectedCalls), "") << "a held chord";

  // The release: the note-offs, then each voice's end.
  h->expectedDuringRender =
      std::set<std::string>{"acceptsNote", "noteOff", "freeVoice", "globalPitchOffset"};
  for (int32_t note : {60, 64, 67}) h->noteOff(note);
  h->render(44100 * 4);
  EXPECT_EQ(listOf(h->unexpectedCalls), "") << "the release";
  EXPECT_EQ(h->voicesFreed, 3);
}

}  // namespace
