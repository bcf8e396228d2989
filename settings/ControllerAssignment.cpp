/*
 * Reduces each controller message to an id and a kind in controllerNumber; learnController ties
 * that id to the waiting target, and lookup searches the pairs for it and returns the target. The
 * pairs are a packed list in the parameter table: assign takes the first matching or free pair,
 * and removeAssignment closes the gap it makes. changed runs the "On/Off" and "Mode" commands,
 * which exchange the table with the registry or a module file, then copies "On/Off" into active_,
 * which learning tests.
 */
#include "settings/ControllerAssignment.h"

#include <algorithm>

#include "modules/TypeTag.h"
#include "platform/Clock.h"
#include "platform/MessageDialog.h"
#include "settings/RegistryRecord.h"

namespace {

constexpr int32_t kChannelShift = 65536;
constexpr int32_t kDataIncrement = 96;
constexpr int32_t kDataDecrement = 97;
constexpr int32_t kNrpnLow = 98;
constexpr int32_t kNrpnHigh = 99;
// Six fields of nine characters, padded with spaces, in the order of the Mode enum; 9 is also the
// width given to defineList. "Clear All" fills its field and so runs into "Load".
constexpr const char* kModeItems = "Off      Learn    Clear    Clear AllLoad     Save     ";
constexpr const char* kClearAllQuestion =
    "Do you want to clear all Controller Assigments of this instrument?";

int32_t controllerIndex(int32_t pair) {
  return ControllerAssignment::kFirstPair + 2 * pair;
}
int32_t targetIndex(int32_t pair) {
  return ControllerAssignment::kFirstPair + 2 * pair + 1;
}

// Target value -> instrument and parameter; a free target (-1) gives parameter -1.
void decodeTarget(int32_t target, int32_t& instrument, int32_t& parameter) {
  // Target 196615 is 3 * 65536 + 7: instrument 3, parameter 7. For -1 the division truncates to
  // instrument 0, and the low bits 0xffff become -1 through the int16_t cast.
  instrument = target / kChannelShift;
  parameter = static_cast<int16_t>(target & 0xffff);
}

}  // namespace

std::atomic<int32_t> ControllerAssignment::lastNumber_{0};
std::atomic<bool> ControllerAssignment::nrpnSeen_{false};

ControllerAssignment::ControllerAssignment(ModuleFileHost* plugin, const char* productName)
    : plugin_(plugin), registryName_(std::string(productName ? productName : "") + "ECS") {
  clearAll();
}

uint32_t ControllerAssignment::typeTag() const {
  return ::typeTag("ECS1");
}

void ControllerAssignment::buildTable(ParamTable** tableCell) {
  if (adoptTable(tableCell, 1, kParamCount)) {
    ParamDesc* row = table_->row(0);
    table_->defineVersion();
    row[kOnOff].defineOnOff("On/Off", 0);
    for (int32_t pair = 0; pair < kPairCount; ++pair) {
      row[controllerIndex(pair)].defineNumeric("Ch+Ctrl", "", 0.0f, -1, 1600127, 0, -1, 0);
      row[targetIndex(pair)].defineNumeric("Ins+Edit", "", 0.0f, -1, 992047, 0, -1, 0);
    }
    row[kMode].defineList("Mode", "", 0, 5, 9, 0, kModeItems);
    table_->finalize();
  }
  if (table_ && table_->isValid()) currentRow_ = table_->row(0);
}

void ControllerAssignment::resetNumbering() {
  lastNumber_.store(0);
  nrpnSeen_.store(false);
}

int32_t ControllerAssignment::controllerOf(int32_t pair) const {
  return value(0, controllerIndex(std::clamp(pair, 0, kPairCount - 1)));
}

int32_t ControllerAssignment::targetOf(int32_t pair) const {
  return value(0, targetIndex(std::clamp(pair, 0, kPairCount - 1)));
}

void ControllerAssignment::setQuietly(int32_t index, int32_t v) {
  if (table_ && table_->isValid()) table_->at(0, index).setValue(v);
}

void ControllerAssignment::setPair(int32_t pair, int32_t controllerId, int32_t target) {
  setQuietly(controllerIndex(pair), controllerId);
  setQuietly(targetIndex(pair), target);
}

void ControllerAssignment::refreshActive() {
  active_.store(value(0, kOnOff) != 0, std::memory_order_relaxed);
}

// Besides the pairs, this drops a waiting learn target, clear mode and the increment history.
// "On/Off" in the table is not written; kModeClearAll sets it to 0 beforehand.
void ControllerAssignment::clearAll() {
  if (table_ && table_->isValid())
    for (int32_t pair = 0; pair < kPairCount; ++pair) setPair(pair, -1, -1);
  learnInstrument_.store(-1);
  learnParameter_.store(-1);
  clearMode_.store(false);
  active_.store(false);
  lastInstrument_ = lastParameter_ = 0;
  lastTime_ = 0;
}

// Why a state machine: a data increment or decrement (CC 96, 97) carries no number of its own.
// After an NRPN select (CC 98 low seven bits, CC 99 high seven bits, each keeping the other half)
// it moves the selected NRPN, so the last number is its id; before any NRPN select the
// increment's value names what it moves and becomes the last number. Any other controller is
// absolute and becomes the last number.
int32_t ControllerAssignment::controllerNumber(int32_t channel, int32_t controller, int32_t value,
                                               MessageKind& kind) {
  const int32_t base = channel * kChannelShift;
  switch (controller) {
    case kDataIncrement:
    case kDataDecrement:
      kind = controller == kDataIncrement ? MessageKind::Increment : MessageKind::Decrement;
      if (nrpnSeen_.load()) return base + lastNumber_.load();
      lastNumber_.store(value);
      return base + value;
    case kNrpnLow:
      kind = MessageKind::Number;
      // Starting from 0, CC 99 with value 2 gives 256 and CC 98 with value 5 then gives 261. A
      // following increment on channel 3 gets the id 3 * 65536 + 261 = 196869.
      lastNumber_.store((lastNumber_.load() & 0xff80) + value);
      nrpnSeen_.store(true);
      return base + lastNumber_.load();
    case kNrpnHigh:
      kind = MessageKind::Number;
      lastNumber_.store((lastNumber_.load() & 0x7f) + value * 128);
      nrpnSeen_.store(true);
      return base + lastNumber_.load();
    default:
      kind = MessageKind::Absolute;
      lastNumber_.store(controller);
      return base + controller;
  }
}

void ControllerAssignment::setLearnTarget(int32_t instrument, int32_t parameter) {
  if (!isActive() || instrument < 0 || parameter < 0) return;
  if (isClearMode()) {
    removeAssignment(instrument, parameter);
    return;
  }
  // The instrument is stored first because a non-negative learnParameter_ tells learnController
  // that a target is waiting; in the other order a new parameter could be paired with the previous
  // instrument.
  learnInstrument_.store(instrument);
  learnParameter_.store(parameter);
}

void ControllerAssignment::learnController(int32_t channel, int32_t controller, int32_t value) {
  // The limit of 65535 keeps the controller out of the channel part of the id. Messages turned
  // away here leave the numbering state unchanged.
  if (learnParameter_.load() < 0 || !isActive() || channel < 0 || channel > 15 || controller < 0 ||
      controller > 65535)
    return;
  MessageKind kind;
  const int32_t id = controllerNumber(channel, controller, value, kind);
  // An NRPN select only names a number, so the target goes on waiting for a message that moves
  // something.
  if (kind == MessageKind::Number) return;
  assign(id, learnInstrument_.load(), learnParameter_.load());
  learnParameter_.store(-1);
}

// The walk ends at the first pair that is free or already has this controller. A known controller
// is given its new target in place; when other controllers hold all 128 pairs, nothing changes.
void ControllerAssignment::assign(int32_t controllerId, int32_t instrument, int32_t parameter) {
  for (int32_t pair = 0; pair < kPairCount; ++pair) {
    const int32_t current = controllerOf(pair);
    if (current != -1 && current != controllerId) continue;
    if (!isClearMode())
      setPair(pair, controllerId, instrument * kChannelShift + parameter);
    else if (current == controllerId)
      removeAssignment(instrument, parameter);
    return;
  }
}

void ControllerAssignment::removeAssignment(int32_t instrument, int32_t parameter) {
  for (int32_t pair = 0; pair < kPairCount; ++pair) {
    int32_t targetInstrument, targetParameter;
    decodeTarget(targetOf(pair), targetInstrument, targetParameter);
    if (targetInstrument != instrument || targetParameter != parameter) continue;
    // Later pairs move down one place so that the free ones stay at the end: removing B from A, B,
    // C leaves A, C, free. With a hole, assign could enter a controller a second time.
    for (int32_t later = pair; later + 1 < kPairCount; ++later)
      setPair(later, controllerOf(later + 1), targetOf(later + 1));
    setPair(kPairCount - 1, -1, -1);
    return;
  }
}

ControllerAssignment::Assignment ControllerAssignment::lookup(int32_t channel, int32_t controller,
                                                              int32_t value) {
  Assignment result;
  const int32_t id = controllerNumber(channel, controller, value, result.kind);
  if (result.kind == MessageKind::Number) return result;
  int32_t pair = 0;
  while (pair < kPairCount && controllerOf(pair) != id) ++pair;
  if (pair == kPairCount) return result;
  result.found = true;
  decodeTarget(targetOf(pair), result.instrument, result.parameter);
  if (result.kind == MessageKind::Increment || result.kind == MessageKind::Decrement) {
    // Increments that follow each other quickly on one target move it faster.
    const uint32_t now = platform::Clock::milliseconds();
    // Unsigned subtraction gives the right distance even when the millisecond counter has wrapped,
    // and the lower limit of 1 prevents a division by zero below.
    const float elapsed = static_cast<float>(std::clamp<uint32_t>(now - lastTime_, 1, 999999999));
    if (result.instrument == lastInstrument_ && result.parameter == lastParameter_) {
      // The factor is 1 / 0.95, so s is 1 up to 25 ms and 0 from 500 ms on. At 100 ms it is (0.25
      // - 0.05) * 1.0526316 = 0.21, which makes speed about 0.044. A new target keeps speed 0.
      const float s = std::clamp((25.0f / elapsed - 0.05f) * 1.0526316f, 0.0f, 1.0f);
      result.speed = s * s;
    }
    lastInstrument_ = result.instrument;
    lastParameter_ = result.parameter;
    lastTime_ = now;
  }
  return result;
}

void ControllerAssignment::changed(int32_t instrument, int32_t index) {
  ModuleBase::changed(instrument, index);
  // A change of any parameter ends clear mode; for kModeClear, runMode turns it on again further
  // down.
  clearMode_.store(false);
  if (!table_ || !table_->isValid()) return;
  if (index == kOnOff) {
    if (value(0, kOnOff) == 0) {
      saveToRegistry();
    } else {
      loadFromRegistry();
      // loadFromRegistry leaves "On/Off" at 0, so it has to be set after the load.
      setQuietly(kOnOff, 1);
    }
  } else if (index == kMode) {
    runMode(value(0, kMode));
  } else {
    return;
  }
  refreshActive();
  setQuietly(kMode, kModeOff);  // "Mode" is a one-shot command menu
}

void ControllerAssignment::runMode(int32_t mode) {
  switch (mode) {
    case kModeOff:
      setQuietly(kOnOff, 0);
      saveToRegistry();
      break;
    case kModeLearn:
      loadFromRegistry();
      setQuietly(kOnOff, 1);
      break;
    case kModeClear:
      setQuietly(kOnOff, 1);
      clearMode_.store(true);
      break;
    case kModeClearAll:
      // "On/Off" goes to 0 whichever answer is given; only Yes empties the pairs and overwrites
      // the registry record.
      setQuietly(kOnOff, 0);
      if (platform::MessageDialog::show("Clear ECS", kClearAllQuestion,
                                        platform::MessageDialog::Kind::YesNo) ==
          platform::MessageDialog::Answer::Yes) {
        clearAll();
        saveToRegistry();
      }
      break;
    case kModeLoad:
      setQuietly(kOnOff, 0);
      if (plugin_) plugin_->moduleFileCommand(this, 0, ModuleFileCommand::Load, "ECS");
      saveToRegistry();
      break;
    case kModeSave:
      setQuietly(kOnOff, 0);
      if (plugin_) plugin_->moduleFileCommand(this, 0, ModuleFileCommand::Save, "ECS");
      break;
    default:
      break;
  }
}

void ControllerAssignment::loadFromRegistry() {
  if (!table_ || !table_->isValid()) return;
  if (loadRecordFromRegistry(registry_, table_, registryName_.c_str())) loaded_ = true;
  // "On/Off" and "Mode" are part of the record, so stored values could have come in with it.
  // Callers that want learning on set it themselves afterwards.
  setQuietly(kOnOff, 0);
  setQuietly(kMode, kModeOff);
}

void ControllerAssignment::saveToRegistry() const {
  saveRecordToRegistry(registry_, table_, registryName_.c_str());
}
