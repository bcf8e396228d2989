// The engine's calls through its host interface while the real plug-in renders: a strict double
// takes the place of the plug-in in the engine's wiring, passes the calls it expects on to the
// plug-in, and fails the test on any other. So the render path's reach into the plug-in is
// exactly the calls listed here, phase by phase.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "engine/voice/EngineHost.h"

namespace {

using programtest::Instance;
using ::testing::_;
using ::testing::AnyNumber;
using ::testing::Invoke;
using ::testing::StrictMock;

class MockEngineHost : public EngineHost {
 public:
  MOCK_METHOD(bool, acceptsNote, (int32_t, int32_t, int32_t, int32_t), (override));
  MOCK_METHOD(void, noteOn, (int32_t, const NoteEvent&), (override));
  MOCK_METHOD(void, noteOff, (int32_t, const NoteEvent&), (override));
  MOCK_METHOD(void, freeVoice, (int32_t), (override));
  MOCK_METHOD(void, releaseHeldVoices, (int32_t), (override));
  MOCK_METHOD(int32_t, pitchBendAmount, (int32_t), (override));
  MOCK_METHOD(void, setPitchBendAmount, (int32_t, int32_t), (override));
  MOCK_METHOD(float, velocityCurve, (), (override));
  MOCK_METHOD(float, globalPitchOffset, (), (override));
  MOCK_METHOD(void, programChangeRequest, (int32_t, int32_t), (override));
  MOCK_METHOD(void, bankSelectRequest, (int32_t, int32_t), (override));
  MOCK_METHOD(void, controllerIntake, (uint8_t, uint8_t, uint8_t), (override));
  MOCK_METHOD(void, systemMessage, (uint8_t, uint8_t, uint8_t), (override));
  MOCK_METHOD(bool, songPosition, (int32_t&, int32_t&), (override));
  MOCK_METHOD(int32_t, random15, (), (override));
  MOCK_METHOD(uint32_t, milliseconds, (), (override));
  MOCK_METHOD(void, sleepMilliseconds, (uint32_t), (override));
};

class EngineSeam : public ::testing::Test {
 protected:
  // Wiring hands the voices' LFOs the generator, which fills their random tables from it.
  void SetUp() override {
    EXPECT_CALL(host, random15())
        .Times(AnyNumber())
        .WillRepeatedly(Invoke(&real(), &EngineHost::random15));
    wire(&host);
    endPhase();
  }
  // The plug-in's own wiring back before it goes.
  void TearDown() override { wire(&real()); }

  EngineHost& real() { return instance.object(); }
  void wire(EngineHost* to) {
    float* streams[OrbexVoice::kStreamCount];
    for (int32_t s = 0; s < OrbexVoice::kStreamCount; ++s)
      streams[s] = instance.object().paramStream(s);
    instance.object().synth().wire(to, streams);
  }
  // What every chunk asks: the global tuning.
  void expectTuning() {
    EXPECT_CALL(host, globalPitchOffset())
        .Times(AnyNumber())
        .WillRepeatedly(Invoke(&real(), &EngineHost::globalPitchOffset));
  }
  void endPhase() { ::testing::Mock::VerifyAndClearExpectations(&host); }

  testsupport::ScratchConfig config;
  Instance instance;
  StrictMock<MockEngineHost> host;
};

TEST_F(EngineSeam, RenderingReachesThePluginOnlyThroughTheExpectedCalls) {
  EngineHost& plugin = real();

  // A chord's start: the note calls, the transport for the shared LFO phases, then what a
  // starting voice reads and draws.
  EXPECT_CALL(host, acceptsNote(0, 0, _, 100))
      .Times(3)
      .WillRepeatedly(Invoke(&plugin, &EngineHost::acceptsNote));
  EXPECT_CALL(host, noteOn(0, _)).Times(3).WillRepeatedly(Invoke(&plugin, &EngineHost::noteOn));
  EXPECT_CALL(host, songPosition(_, _))
      .Times(3)
      .WillRepeatedly(Invoke(&plugin, &EngineHost::songPosition));
  EXPECT_CALL(host, velocityCurve())
      .Times(3)
      .WillRepeatedly(Invoke(&plugin, &EngineHost::velocityCurve));
  EXPECT_CALL(host, pitchBendAmount(0))
      .Times(3)
      .WillRepeatedly(Invoke(&plugin, &EngineHost::pitchBendAmount));
  EXPECT_CALL(host, random15())
      .Times(AnyNumber())
      .WillRepeatedly(Invoke(&plugin, &EngineHost::random15));
  expectTuning();
  for (int32_t note : {60, 64, 67}) instance.rig.noteOn(0, note, 100);
  instance.rig.render(512);
  endPhase();
  EXPECT_EQ(instance.object().voicePool().activeCount(), 3);

  // A held chord: nothing but the tuning.
  expectTuning();
  instance.rig.render(8192);
  endPhase();

  // A controller and a program change are reported; the engine applies the controller itself.
  EXPECT_CALL(host, controllerIntake(0xB0, 1, 64));
  EXPECT_CALL(host, programChangeRequest(0, 5));
  expectTuning();
  instance.rig.midi(0, 0xB0, 1, 64);
  instance.rig.midi(0, 0xC0, 5, 0);
  instance.rig.render(512);
  endPhase();

  // The release: the note-offs, then each voice's end.
  EXPECT_CALL(host, acceptsNote(0, 0, _, 0))
      .Times(3)
      .WillRepeatedly(Invoke(&plugin, &EngineHost::acceptsNote));
  EXPECT_CALL(host, noteOff(0, _)).Times(3).WillRepeatedly(Invoke(&plugin, &EngineHost::noteOff));
  EXPECT_CALL(host, freeVoice(_)).Times(3).WillRepeatedly(Invoke(&plugin, &EngineHost::freeVoice));
  expectTuning();
  for (int32_t note : {60, 64, 67}) instance.rig.noteOff(0, note);
  instance.rig.render(44100 * 4);
  endPhase();
  EXPECT_EQ(instance.object().voicePool().activeCount(), 0);
}

}  // namespace
