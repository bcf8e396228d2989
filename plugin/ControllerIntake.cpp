// The controller intake of HostParameterStore: a controller message with a learnt target
// moves that host parameter. Absolute controllers set it to value / 127; data increments and
// decrements step it, by more when they follow each other quickly, and always by at least one
// whole value.
//
// Audio thread, from the instrument's event handling: nothing here allocates, sleeps or does
// I/O. A target in one of the framework's settings modules (program, bank, tuning, knob mode,
// the assignment switch) reacts with file, registry or program work, so its new position is
// left for the idle side, which applies it as the editor would.
#include <algorithm>
#include <cmath>

#include "engine/voice/InstrumentEngine.h"
#include "plugin/HostParameterStore.h"

namespace {
constexpr float kControllerScale = 0.007874016f;  // 1 / 127
constexpr float kMaxStepRange = 512.0f;           // values; wider ranges step as if this wide
constexpr float kSlowStepFactor = 1.00001f;
constexpr float kFastStep = 0.05f;           // share of the range at full speed
constexpr float kWholeValueMargin = 1.001f;  // so the rounding of setNormalized lands on it
}  // namespace

void HostParameterStore::applyController(int32_t switchEntry, int32_t channel, uint8_t controller,
                                         uint8_t value) {
  if (switchEntry < 0) return;
  const ControllerAssignment::Assignment assignment =
      controllers_.lookup(channel, controller, value);
  if (!assignment.found) return;
  const int32_t entry = assignment.parameter;  // targets are host parameter entries
  const Resolved p = resolve(entry);
  if (!p.module || !p.module->table() || !p.module->table()->isValid()) return;
  const ParamDesc& descriptor = p.module->table()->at(p.instrument, p.parameter);
  if (descriptor.kind() == ParamKind::Text || descriptor.kind() == ParamKind::FloatArray) return;

  const bool deferred = owner_.isSettingsModule(p.module);
  // A settings entry still waiting for the idle side steps on from its waiting position.
  ParamDesc current(descriptor);
  float waiting = 0.0f;
  if (deferred && waitingPosition(entry, waiting)) current.setNormalized(waiting);

  float position = 0.0f;
  switch (assignment.kind) {
    case ControllerAssignment::MessageKind::Absolute:
      position = static_cast<float>(value) * kControllerScale;
      break;
    case ControllerAssignment::MessageKind::Increment:
    case ControllerAssignment::MessageKind::Decrement: {
      const bool up = assignment.kind == ControllerAssignment::MessageKind::Increment;
      const float range =
          std::clamp(static_cast<float>(current.max() - current.min()), 1.0f, kMaxStepRange);
      const float speed = assignment.speed;
      float step = (1.0f - speed) / range * kSlowStepFactor + speed * kFastStep;
      step = std::clamp(step, kSlowStepFactor / range, 1.0f);
      ParamDesc next(current);
      next.setValue(current.value() + (up ? 1 : -1));
      step =
          std::max(step, kWholeValueMargin * std::fabs(next.normalized() - current.normalized()));
      position = std::clamp(current.normalized() + (up ? step : -step), 0.0f, 1.0f);
      break;
    }
    default:
      return;  // number messages only select what later increments move
  }

  if (!deferred) {
    write(entry, p.module, p.instrument, p.parameter, position, false);
    return;
  }
  if (!deferPosition(entry, position)) return;  // its message is on the way
  if (!messages_.postIdle(PluginMessage::make(kApplyControllerCommand, p.instrument, entry)))
    cancelDeferred(entry);  // a full queue loses it, as MIDI requests
}

void HostParameterStore::applyDeferred(int32_t instrument, int32_t entry) {
  if (!this->entry(entry)) return;
  float position = 0.0f;
  if (!takeDeferred(entry, position)) return;
  const Resolved p = resolve(entry);
  if (p.module)
    setModuleParameter(entry, p.module, clampInstrument(instrument), p.parameter, position);
}
