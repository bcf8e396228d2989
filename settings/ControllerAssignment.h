#pragma once
// MIDI controllers tied to host parameters by example: with learning on, the last parameter
// touched waits for the next controller message, which then moves it. Up to 128 pairs
// (controller, target) are the parameters of this one-set module, kept packed at its start, so
// the table is an ordinary state record in the registry and in module files.
//
// Controller value: channel * 65536 + controller (or NRPN) number. Target value: instrument *
// 65536 + host parameter index. A free pair holds -1, -1.
//
// learnController and lookup run on the audio thread (controller intake); setLearnTarget on the
// thread that sets host parameters; commands on the thread that changes "Mode". No lock: every
// value lives in the table's atomic descriptors.

#include <atomic>
#include <cstdint>
#include <string>

#include "modules/ModuleBase.h"
#include "modules/ModuleFileHost.h"
#include "settings/RegistryStore.h"

class ControllerAssignment : public ModuleBase {
 public:
  static constexpr int32_t kPairCount = 128;
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kOnOff = 1,
    kFirstPair = 2,  // controller of pair k at 2 + 2k, target at 3 + 2k
    kMode = 258,
    kParamCount = 259
  };
  enum Mode : int32_t { kModeOff, kModeLearn, kModeClear, kModeClearAll, kModeLoad, kModeSave };
  // How a controller message acts on its target.
  enum class MessageKind : int32_t { Number = 0, Absolute = 1, Increment = 2, Decrement = 3 };

  struct Assignment {
    bool found = false;
    int32_t instrument = 0;
    int32_t parameter = -1;
    MessageKind kind = MessageKind::Number;
    float speed = 0.0f;  // 0..1, how fast successive increments come
  };

  ControllerAssignment(ModuleFileHost* plugin, const char* productName);

  void buildTable(ParamTable** tableCell) override;
  uint32_t typeTag() const override;
  // Command handling for "On/Off" and "Mode".
  void changed(int32_t instrument, int32_t index) override;

  void setLearnTarget(int32_t instrument, int32_t parameter);
  // Audio thread.
  void learnController(int32_t channel, int32_t controller, int32_t value);
  Assignment lookup(int32_t channel, int32_t controller, int32_t value);

  void assign(int32_t controllerId, int32_t instrument, int32_t parameter);
  void removeAssignment(int32_t instrument, int32_t parameter);
  void clearAll();
  void loadFromRegistry();
  void saveToRegistry() const;
  bool isLoaded() const { return loaded_; }
  bool isActive() const { return active_.load(std::memory_order_relaxed); }
  bool isClearMode() const { return clearMode_.load(std::memory_order_relaxed); }

  int32_t controllerOf(int32_t pair) const;
  int32_t targetOf(int32_t pair) const;
  const std::string& registryName() const { return registryName_; }

  // The numbering state of data increments and NRPNs is shared by every instance in the process.
  static void resetNumbering();

 private:
  // Controller id and message kind of one controller message.
  static int32_t controllerNumber(int32_t channel, int32_t controller, int32_t value,
                                  MessageKind& kind);
  void setPair(int32_t pair, int32_t controllerId, int32_t target);
  void setQuietly(int32_t index, int32_t value);
  void runMode(int32_t mode);
  void refreshActive();

  ModuleFileHost* plugin_;
  std::string registryName_;
  bool loaded_ = false;
  std::atomic<bool> active_{false};
  std::atomic<bool> clearMode_{false};
  std::atomic<int32_t> learnInstrument_{-1};
  std::atomic<int32_t> learnParameter_{-1};
  int32_t lastInstrument_ = 0;
  int32_t lastParameter_ = 0;
  uint32_t lastTime_ = 0;
  RegistryStore registry_;

  static std::atomic<int32_t> lastNumber_;
  static std::atomic<bool> nrpnSeen_;
};
