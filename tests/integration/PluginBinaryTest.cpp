// The built Orbex.so through the host library, as a host sees it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "settings/RegistryStore.h"
#include "support/AntiDenormalRun.h"
#include "support/Measure.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

using testsupport::PluginRig;
using testsupport::RigOptions;

// There is no common start here: each test takes the rig only as far as its case needs, from
// loaded to opened to started, because many cases are about calls that come before a resume.
class PluginBinary : public ::testing::Test {
 protected:
  // Built before the rig and destroyed after it, so whatever the plug-in stores while closing
  // still goes to the scratch configuration.
  testsupport::ScratchConfig config;
  PluginRig rig{RigOptions::library(ORBEX_PLUGIN_PATH)};
};

TEST_F(PluginBinary, TheEffectRecordIsAsAnnounced) {
  // Loading is enough: the entry function itself must return the record filled in, before any
  // open.
  ASSERT_TRUE(rig.load()) << rig.error();
  AEffect* effect = rig.plugin().effect();
  EXPECT_EQ(effect->magic, vstFourCharCode('V', 's', 't', 'P'));
  EXPECT_EQ(effect->uniqueID, vstFourCharCode('Q', 'R', 'T', 'P'));
  EXPECT_EQ(effect->numPrograms, 128);
  EXPECT_EQ(effect->numParams, 60);
  EXPECT_EQ(effect->numInputs, 0);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->version, 1);
  const VstInt32 wanted = effFlagsProgramChunks | effFlagsCanReplacing | effFlagsIsSynth;
  // Masked, so the three flags are required while other flags may be set as well.
  EXPECT_EQ(effect->flags & wanted, wanted);
  EXPECT_NE(effect->processReplacing, nullptr);
}

// A host callback that answers every request with 0, the version request included.
VstIntPtr VSTCALLBACK silentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
  return 0;
}

TEST_F(PluginBinary, BothEntriesRefuseAHostThatIsNotVst2) {
  // Opened directly rather than through the rig, so that the test can call each entry with a
  // callback of its own choice.
  void* library = dlopen(ORBEX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"main", "VSTPluginMain"}) {
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, name));
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry(silentHost), nullptr) << name;
    EXPECT_EQ(entry(nullptr), nullptr) << name;
  }
  dlclose(library);

  // The same refusal by way of the rig: its host now reports version 0, so the entry yields no
  // effect and the load must fail.
  rig.host().version = 0;
  EXPECT_FALSE(rig.load());
}

TEST_F(PluginBinary, MainGivesARealEffectToAVst2Host) {
  void* library = dlopen(ORBEX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "main"));
  ASSERT_NE(entry, nullptr);
  VstHost host;
  AEffect* effect = nullptr;
  {
    // While the entry runs there is no effect yet whose user field could lead the static callback
    // to its host; the scope covers that time, and the user field takes over after it.
    VstHost::EntryScope scope(&host);
    effect = entry(VstHost::callback);
  }
  ASSERT_NE(effect, nullptr);
  effect->user = &host;
  EXPECT_EQ(effect->uniqueID, vstFourCharCode('Q', 'R', 'T', 'P'));
  // Close must come before dlclose, because the dispatcher and the code that frees the effect live
  // in the library.
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  dlclose(library);
}

TEST_F(PluginBinary, IdentityAndCountsAreAnsweredBeforeOpen) {
  ASSERT_TRUE(rig.load());
  VstPlugin& plugin = rig.plugin();
  EXPECT_EQ(plugin.plugCategory(), kPlugCategSynth);
  EXPECT_EQ(plugin.effectName(), "Orbex");
  EXPECT_EQ(plugin.productString(), "Orbex");
  EXPECT_EQ(plugin.vendorString(), "Quirtel");
  EXPECT_EQ(plugin.numPrograms(), 128);
  EXPECT_EQ(plugin.numParams(), 60);
  EXPECT_EQ(plugin.numOutputs(), 2);
  plugin.close();  // closed without ever being opened
  EXPECT_FALSE(plugin.isLoaded());
}

TEST_F(PluginBinary, ProcessBeforeAnyResumeLeavesOnlyThePattern) {
  // Set before the load, so the plug-in finds output 1 disconnected from the start; the last loop
  // expects that buffer to be left untouched.
  rig.host().disconnectedOutputs = {1};
  ASSERT_TRUE(rig.load());
  VstPlugin& plugin = rig.plugin();
  plugin.open();
  plugin.prepareBuffers(1300);
  // A value the plug-in would not write by itself, so untouched samples can be told from written
  // ones.
  plugin.fillOutputs(0.5f);
  plugin.processReplacing(1300);
  const float* left = plugin.output(0);
  // The 1300 samples are checked as runs of 512, 512 and 276, since the pattern begins anew every
  // 512 samples.
  EXPECT_TRUE(testsupport::isAntiDenormalRun(left, 512));
  EXPECT_TRUE(testsupport::isAntiDenormalRun(left + 512, 512));
  EXPECT_TRUE(testsupport::isAntiDenormalRun(left + 1024, 276));
  const float* right = plugin.output(1);
  for (int i = 0; i < 1300; ++i) ASSERT_EQ(right[i], 0.5f) << i;
}

TEST_F(PluginBinary, SuspendOfAnInstanceNeverResumed) {
  ASSERT_TRUE(rig.load());
  // Suspend must be harmless in any state short of a resume: before open, after it, and twice in a
  // row.
  rig.plugin().suspend();  // not even open
  rig.plugin().open();
  rig.plugin().suspend();
  rig.plugin().suspend();
  testsupport::Rendered out = rig.render(300, 0.5f);
  EXPECT_TRUE(testsupport::isAntiDenormalRun(out.left.data(), 300));
  rig.plugin().close();
}

TEST_F(PluginBinary, SetChunkWhileRunningThenASecondResumeWithoutSuspend) {
  ASSERT_TRUE(rig.start());
  testsupport::Rendered before = rig.render(1024);
  std::vector<uint8_t> chunk(256, 0x5A);
  // Chunks are not taken yet: the answer is a refusal, and nothing else changes.
  EXPECT_EQ(rig.plugin().setChunk(chunk, false), 0);
  EXPECT_EQ(rig.plugin().setChunk(chunk, true), 0);
  // Counted just before the second resume, so the check below sees that resume alone: it must ask
  // the host for MIDI once more, even with no suspend in between.
  const int midiRequests = rig.host().requestCount(audioMasterWantMidi);
  rig.plugin().resume();
  EXPECT_EQ(rig.host().requestCount(audioMasterWantMidi), midiRequests + 1);
  testsupport::Rendered after = rig.render(1024);
  EXPECT_TRUE(testsupport::allFinite(after.left));
  EXPECT_TRUE(testsupport::isAntiDenormalRun(after.left.data(), 1024));
  // No note is played, so both blocks hold only the pattern; exact equality shows that neither the
  // refused chunks nor the second resume altered it.
  EXPECT_EQ(after.left, before.left);
}

TEST_F(PluginBinary, AnInstanceThatIsNeverClosed) {
  // The host makes and runs an instance, then unloads the library without closing it: the
  // library must stop what it started, and the process goes on.
  void* library = dlopen(ORBEX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
  VstHost host;
  AEffect* effect = nullptr;
  {
    VstHost::EntryScope scope(&host);
    effect = entry(VstHost::callback);
  }
  ASSERT_NE(effect, nullptr);
  effect->user = &host;
  // The order a host follows: open, then the sample rate, passed in the float argument, then mains
  // on with value 1, which resumes the instance so that it is running when the library goes.
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  std::vector<float> left(256), right(256);
  float* outputs[] = {left.data(), right.data()};
  effect->processReplacing(effect, nullptr, outputs, 256);
  EXPECT_TRUE(testsupport::isAntiDenormalRun(left.data(), 256));
#if defined(__SANITIZE_ADDRESS__)
  // Tells the leak checker to leave this object out of its report.
  __lsan_ignore_object(effect->object);  // never closed, so never freed: that is the case
#endif
  EXPECT_EQ(dlclose(library), 0);
  // Long enough for a thread left behind in the unloaded code to wake up and fault here.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST_F(PluginBinary, TheOutputCountsReachTheSettingsStoreAtClose) {
  // Reads the store from the test's side, within the same scratch configuration the plug-in writes
  // to.
  RegistryStore store;
  int32_t value = -1;
  ASSERT_TRUE(rig.start());
  rig.render(512);
  rig.plugin().suspend();
  // Suspending alone must not write the counts; the reads after close show that they arrive there.
  EXPECT_FALSE(store.readNumber("OrbexStereoOuts", value));
  rig.plugin().close();
  ASSERT_TRUE(store.readNumber("OrbexStereoOuts", value));
  // The two output channels count as one stereo output, which leaves no mono ones.
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(store.readNumber("OrbexMonoOuts", value));
  EXPECT_EQ(value, 0);
}

}  // namespace
