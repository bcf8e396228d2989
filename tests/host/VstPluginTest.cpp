// The host library against the sine test instrument: loading by either entry name, refusals,
// the host callback's answers, events with sample offsets, time information, chunks, and
// calls without a plug-in.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "HostTestSupport.h"
#include "host/lib/VstPlugin.h"

namespace {

using hosttest::testSynthPath;

// The test instrument's read-only parameters.
constexpr VstInt32 kHostTempoParam = 2;
constexpr VstInt32 kHostPositionParam = 3;
constexpr VstInt32 kEventCountParam = 4;

// Brings a loaded instance to the point where it can process: rate and block size are set and
// buffers of the same frame count prepared before resume. Later processReplacing calls must not
// ask for more than this many frames.
void start(VstPlugin& plugin, int frames = 512) {
  plugin.open();
  plugin.setSampleRate(48000.0f);
  plugin.setBlockSize(frames);
  plugin.prepareBuffers(frames);
  plugin.resume();
}

// Both libraries face the same expectations, each in a fresh VstPlugin, so the entry name used
// must make no difference to what the host reads.
TEST(VstPlugin, LoadsByEitherEntryNameAndReadsTheRecord) {
  for (const std::string& path : {testSynthPath(), hosttest::testSynthMainOnlyPath()}) {
    SCOPED_TRACE(path);
    VstPlugin plugin;
    ASSERT_TRUE(plugin.load(path)) << plugin.error();
    AEffect* effect = plugin.effect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    // The user field carries the address of this plug-in's own host, which is how the static host
    // callback finds the right VstHost when a call arrives with only the effect.
    EXPECT_EQ(effect->user, &plugin.host());
    EXPECT_EQ(plugin.uniqueId(), vstFourCharCode('O', 'x', 'T', 's'));
    EXPECT_EQ(plugin.numPrograms(), 4);
    EXPECT_EQ(plugin.numParams(), 5);
    EXPECT_EQ(plugin.numInputs(), 0);
    EXPECT_EQ(plugin.numOutputs(), 2);
    // Compared as a whole rather than bit by bit, so an extra flag fails the test just as a
    // missing one does.
    EXPECT_EQ(plugin.flags(), effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(plugin.effectName(), "Orbex Test Synth");
    EXPECT_EQ(plugin.vendorString(), "Orbex");
    EXPECT_EQ(plugin.vendorVersion(), 100);
    EXPECT_EQ(plugin.vstVersion(), 2400);
    EXPECT_EQ(plugin.plugCategory(), kPlugCategSynth);
    EXPECT_EQ(plugin.canDo("receiveVstEvents"), 1);
    // -1 is an explicit no, distinct from 0, which in this interface means the answer is not
    // known.
    EXPECT_EQ(plugin.canDo("offline"), -1);
    EXPECT_EQ(plugin.parameterName(kHostTempoParam), "HostTempo");
    EXPECT_EQ(plugin.findParameter("Pitch"), 1);
    // Names are matched with case, and -1 reports that nothing matched, since 0 is a valid
    // parameter index.
    EXPECT_EQ(plugin.findParameter("pitch"), -1);
    VstPinProperties pin;
    ASSERT_TRUE(plugin.outputProperties(0, pin));
    EXPECT_STREQ(pin.label, "Left");
    EXPECT_FALSE(plugin.outputProperties(5, pin));
    plugin.close();
    // Closing also drops the effect, so isLoaded turns false without waiting for the destructor.
    EXPECT_FALSE(plugin.isLoaded());
  }
}

TEST(VstPlugin, RefusalsLeaveNoEffectAndSayWhy) {
  VstPlugin refused;
  // Must be set before load, because the instrument asks for the host version while its entry runs
  // and returns no effect when the answer is 0.
  refused.host().version = 0;
  EXPECT_FALSE(refused.load(testSynthPath()));
  EXPECT_FALSE(refused.isLoaded());
  EXPECT_NE(refused.error().find("no effect"), std::string::npos);

  VstPlugin missing;
  EXPECT_FALSE(missing.load(hosttest::scratchFolder() + "/absent.so"));
  EXPECT_NE(missing.error().find("cannot load"), std::string::npos);

  // A real shared library without either entry: the sound file library this test links.
  Dl_info where{};
  // dladdr fills in the path of the library that holds this function, which spares the test a
  // fixed install path. It returns 0 on failure.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&sf_version_string), &where), 0);
  VstPlugin noEntry;
  EXPECT_FALSE(noEntry.load(where.dli_fname));
  EXPECT_NE(noEntry.error().find("has no VSTPluginMain or main entry"), std::string::npos)
      << noEntry.error();

  std::string text = hosttest::scratchFolder() + "/not-a-library.so";
  hosttest::writeFile(text, {'h', 'e', 'l', 'l', 'o'});
  VstPlugin garbage;
  EXPECT_FALSE(garbage.load(text));
  EXPECT_NE(garbage.error().find("cannot load"), std::string::npos);
  // The loader's message has to stay on one line once it is part of the error text.
  EXPECT_EQ(garbage.error().find('\n'), std::string::npos);
}

TEST(VstPlugin, EveryCallIsSafeWithoutAPlugin) {
  VstPlugin plugin;
  plugin.open();
  plugin.setSampleRate(44100.0f);
  plugin.resume();
  plugin.prepareBuffers(64);
  plugin.processReplacing(64);
  VstEventList events;
  // Building an event list needs no plug-in; handing it to one that is not loaded gives 0 below.
  events.noteOn(0, 0, 60, 100);
  EXPECT_EQ(plugin.processEvents(events), 0);
  EXPECT_EQ(plugin.numOutputs(), 0);
  EXPECT_EQ(plugin.effectName(), "");
  EXPECT_EQ(plugin.getParameter(0), 0.0f);
  EXPECT_TRUE(plugin.getChunk(false).empty());
  EXPECT_EQ(plugin.setChunk({1, 2, 3}, false), 0);
  EXPECT_EQ(plugin.output(0), nullptr);
  ERect rect{};
  EXPECT_FALSE(plugin.editGetRect(rect));
  // The calls above report failure through neutral values such as 0, an empty string or nullptr;
  // this text is where the reason can be read.
  EXPECT_EQ(plugin.error(), "no plug-in loaded");
  plugin.close();
}

// The host callback as a plug-in sees it, for every configurable answer.
TEST(VstHost, AnswersAsConfiguredAndRecordsRequests) {
  VstHost host;
  // No library is involved: a blank effect whose user field points at the host is enough for the
  // callback to answer.
  AEffect effect{};
  effect.user = &host;
  // Sends one request the way a plug-in would. The defaults let each check name just the arguments
  // its opcode reads.
  auto ask = [&](VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                 float opt = 0.0f) {
    return VstHost::callback(&effect, opcode, index, value, ptr, opt);
  };

  EXPECT_EQ(ask(audioMasterVersion), 2400);
  char text[kVstMaxProductStrLen];
  EXPECT_EQ(ask(audioMasterGetProductString, 0, 0, text), 1);
  EXPECT_STREQ(text, "orbex-render");
  // 80 characters do not fit the plug-in's buffer, so the copy must be cut to one less than the
  // buffer size and still end in a terminator.
  host.productString = std::string(80, 'L');
  ask(audioMasterGetProductString, 0, 0, text);
  EXPECT_EQ(strlen(text), size_t{kVstMaxProductStrLen - 1});
  EXPECT_EQ(ask(audioMasterGetProductString), 0);  // no buffer

  // Arrays instead of literals, because the callback takes a plain void pointer and a string
  // literal is const.
  char supplyIdle[] = "supplyIdle", timeInfo[] = "sendVstTimeInfo", offline[] = "offline";
  // 0 as long as neither set names the feature. The same question gives 1 after the insert below,
  // so the sets are consulted at each call.
  EXPECT_EQ(ask(audioMasterCanDo, 0, 0, supplyIdle), 0);
  host.canDoYes.insert("supplyIdle");
  host.canDoNo.insert("offline");
  EXPECT_EQ(ask(audioMasterCanDo, 0, 0, supplyIdle), 1);
  EXPECT_EQ(ask(audioMasterCanDo, 0, 0, timeInfo), 1);
  EXPECT_EQ(ask(audioMasterCanDo, 0, 0, offline), -1);
  // Queries are kept in the order asked, repeats and unanswered ones included.
  EXPECT_EQ(host.canDoQueries(),
            (std::vector<std::string>{"supplyIdle", "supplyIdle", "sendVstTimeInfo", "offline"}));

  host.disconnectedOutputs = {1};
  host.disconnectedInputs = {0};
  // The value picks the direction, 1 for outputs and 0 for inputs, and the index picks the pin.
  // The answer is inverted from what one might expect: 0 means connected, 1 disconnected.
  EXPECT_EQ(ask(audioMasterPinConnected, 0, 1), 0);
  EXPECT_EQ(ask(audioMasterPinConnected, 1, 1), 1);
  EXPECT_EQ(ask(audioMasterPinConnected, 0, 0), 1);
  EXPECT_EQ(ask(audioMasterPinConnected, 1, 0), 0);

  host.time.tempo = 97.5;
  host.time.samplePos = 1024;
  host.time.ppqPos = 3.25;
  host.time.playing = true;
  // The answer is a pointer to the time record passed as an integer, so it has to be cast back,
  // and 0 means no time is available.
  auto* info = reinterpret_cast<VstTimeInfo*>(ask(audioMasterGetTime, 0, kVstTempoValid));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(host.lastTimeFilter(), kVstTempoValid);
  EXPECT_EQ(info->tempo, 97.5);
  EXPECT_EQ(info->samplePos, 1024.0);
  EXPECT_EQ(info->ppqPos, 3.25);
  // Tempo alone was requested, yet position and transport are flagged too: the filter is recorded
  // but does not narrow what the host offers.
  EXPECT_EQ(info->flags & (kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying),
            kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying);
  // Now the host offers just the position. The tempo bit stays clear although the plug-in asks for
  // it, and the transport bit goes with playing.
  host.time.offeredFlags = kVstPpqPosValid;
  host.time.playing = false;
  info = reinterpret_cast<VstTimeInfo*>(ask(audioMasterGetTime, 0, kVstTempoValid));
  EXPECT_EQ(info->flags & (kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying),
            kVstPpqPosValid);
  host.time.available = false;
  EXPECT_EQ(ask(audioMasterGetTime, 0, kVstTempoValid), 0);

  // 0.625 has an exact float value, so the recorded copy can be compared with plain equality
  // below.
  EXPECT_EQ(ask(audioMasterAutomate, 7, 0, nullptr, 0.625f), 1);
  ask(audioMasterBeginEdit, 7);
  ask(audioMasterEndEdit, 7);
  // Width travels in the index and height in the value.
  EXPECT_EQ(ask(audioMasterSizeWindow, 640, 480), 1);
  EXPECT_EQ(ask(audioMasterWantMidi, 0, 1), 1);
  ask(audioMasterUpdateDisplay);
  ask(audioMasterUpdateDisplay);
  ASSERT_EQ(host.automateCalls().size(), 1u);
  EXPECT_EQ(host.automateCalls()[0].index, 7);
  EXPECT_EQ(host.automateCalls()[0].value, 0.625f);
  EXPECT_EQ(host.beginEditCalls(), std::vector<VstInt32>{7});
  EXPECT_EQ(host.endEditCalls(), std::vector<VstInt32>{7});
  EXPECT_EQ(host.lastWindowWidth(), 640);
  EXPECT_EQ(host.lastWindowHeight(), 480);
  EXPECT_EQ(host.lastWantMidi(), 1);
  EXPECT_EQ(host.requestCount(audioMasterUpdateDisplay), 2);
  EXPECT_EQ(ask(audioMasterOpenFileSelector), 0);

  host.version = 0;
  EXPECT_EQ(ask(audioMasterVersion), 0);
  // Counts and lists go back to empty, and the time filter to -1, which marks that no time request
  // was seen and cannot be confused with a filter of 0.
  host.clearRecords();
  EXPECT_TRUE(host.automateCalls().empty());
  EXPECT_EQ(host.requestCount(audioMasterUpdateDisplay), 0);
  EXPECT_EQ(host.lastTimeFilter(), -1);
}

TEST(VstEventList, BuildsTheInterfaceLayoutAndGrows) {
  // Room for two at first, so the four events below force the list to grow, and the earlier ones
  // must still be reachable afterwards.
  VstEventList list(2);
  list.noteOn(5, 3, 60, 100);
  list.noteOff(9, 3, 60, 64);
  // A bend is a 14-bit number sent low 7 bits first: 0x2001 gives 0x01 and then 0x2001 >> 7 =
  // 0x40, with status 0xe0 plus channel 1.
  list.pitchBend(11, 1, 0x2001);
  list.programChange(12, 15, 200);  // data masked to 7 bits
  VstEvents* events = list.events();
  ASSERT_EQ(events->numEvents, 4);
  // The interface struct declares a short pointer array that really runs on for numEvents entries.
  // Going through its offset reaches all four without indexing past the declared size.
  auto** pointers =
      reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(events) + offsetof(VstEvents, events));
  const struct {
    int delta;
    uint8_t bytes[3];
  } expected[] = {{5, {0x93, 60, 100}},
                  {9, {0x83, 60, 64}},
                  {11, {0xe1, 0x01, 0x40}},
                  {12, {0xcf, 200 & 0x7f, 0}}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto* midi = reinterpret_cast<VstMidiEvent*>(pointers[i]);
    EXPECT_EQ(midi->type, kVstMidiType);
    EXPECT_EQ(midi->byteSize, static_cast<VstInt32>(sizeof(VstMidiEvent)));
    EXPECT_EQ(midi->deltaFrames, expected[i].delta);
    for (int b = 0; b < 3; ++b)
      EXPECT_EQ(static_cast<uint8_t>(midi->midiData[b]), expected[i].bytes[b]);
    EXPECT_EQ(midi->midiData[3], 0);
  }
  list.clear();
  EXPECT_EQ(list.events()->numEvents, 0);
}

// A note-on at offset 100 sounds from frame 100 on: the sine starts at phase 0 there, so
// frames 0..100 are silent and frame 101 is not; the note-off at 300 ends it.
TEST(VstPlugin, EventsPlayAtTheirSampleOffsets) {
  VstPlugin plugin;
  ASSERT_TRUE(plugin.load(testSynthPath())) << plugin.error();
  start(plugin);
  // The instrument asked for MIDI by itself while it was being started; the host noted the
  // request.
  EXPECT_EQ(plugin.host().lastWantMidi(), 1);
  VstEventList events;
  events.noteOn(100, 0, 69, 127);
  events.noteOff(300, 0, 69);
  plugin.processEvents(events);
  // The buffers are filled with a value the instrument would not produce, so the zeros checked
  // below prove that it wrote silence and did not just leave the buffers alone.
  plugin.fillOutputs(7.0f);
  plugin.processReplacing(512);
  const float* left = plugin.output(0);
  for (int i = 0; i <= 100; ++i) ASSERT_EQ(left[i], 0.0f) << i;
  EXPECT_GT(left[101], 0.0f);
  // Frames 101 to 299 hold more than one period of note 69 (440 Hz at concert pitch is about 109
  // frames at 48000), so the crest of the sine is sure to be among them.
  float peak = 0.0f;
  for (int i = 101; i < 300; ++i) peak = std::max(peak, std::fabs(left[i]));
  EXPECT_NEAR(peak, 0.2f, 0.01f);
  for (int i = 300; i < 512; ++i) ASSERT_EQ(left[i], 0.0f) << i;
  EXPECT_EQ(plugin.parameterDisplay(kEventCountParam), "2");
}

// Two instances of one library each hear their own host.
TEST(VstPlugin, EachInstanceGetsItsOwnHostTime) {
  VstPlugin first, second;
  ASSERT_TRUE(first.load(testSynthPath()));
  ASSERT_TRUE(second.load(testSynthPath()));
  start(first);
  start(second);
  // Set before processing, because the parameter displays show the time the instrument read while
  // it rendered.
  first.host().time.tempo = 133.0;
  first.host().time.ppqPos = 8.5;
  second.host().time.tempo = 71.25;
  first.processReplacing(64);
  second.processReplacing(64);
  // The second instance ran last, so if the two shared one host this would read 71.250.
  EXPECT_EQ(first.parameterDisplay(kHostTempoParam), "133.000");
  EXPECT_EQ(first.parameterDisplay(kHostPositionParam), "8.500");
  EXPECT_EQ(second.parameterDisplay(kHostTempoParam), "71.250");
  EXPECT_EQ(first.host().lastTimeFilter(), kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying);
}

TEST(VstPlugin, BankChunkRestoresStateInAFreshInstance) {
  // Declared outside the block so that it outlives the first instance: the state must restore from
  // these bytes alone.
  std::vector<uint8_t> chunk;
  {
    VstPlugin plugin;
    ASSERT_TRUE(plugin.load(testSynthPath()));
    start(plugin);
    plugin.setParameter(0, 0.5f);
    plugin.setProgram(2);
    plugin.setProgramName("Bright");
    chunk = plugin.getChunk(false);
    EXPECT_TRUE(plugin.getChunk(true).empty());  // the instrument keeps no program chunks
  }
  ASSERT_FALSE(chunk.empty());
  VstPlugin fresh;
  ASSERT_TRUE(fresh.load(testSynthPath()));
  start(fresh);
  // An accepted chunk is answered with its size in bytes, a refused one with 0.
  EXPECT_EQ(fresh.setChunk(chunk, false), static_cast<VstIntPtr>(chunk.size()));
  EXPECT_EQ(fresh.getParameter(0), 0.5f);
  // A gain of 0.5 is 20 * log10(0.5) = -6.02 dB, shown with one decimal.
  EXPECT_EQ(fresh.parameterDisplay(0), "-6.0");
  EXPECT_EQ(fresh.programNameIndexed(2), "Bright");
  // Starts true so that the call has to clear it: index 9 is past the four programs.
  bool ok = true;
  fresh.programNameIndexed(9, -1, &ok);
  EXPECT_FALSE(ok);
  // One byte short is enough for the instrument to refuse the chunk.
  std::vector<uint8_t> damaged(chunk.begin(), chunk.end() - 1);
  EXPECT_EQ(fresh.setChunk(damaged, false), 0);
}

}  // namespace
