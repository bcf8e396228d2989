/*
 * Links an effect to a frame of views: idle calls drive the frame, wheel turns reach it at the
 * mouse position, and edit gestures go to the effect. Without a frame or an effect, those calls do
 * nothing.
 */
#include "gui/AEffGUIEditor.h"

#include "gui/CFrame.h"
#include "vst/AudioEffectX.h"

AEffGUIEditor::AEffGUIEditor(AudioEffectX* effect) : AEffEditor(effect), effectX_(effect) {
  // The effect owns its editor from here on.
  if (effectX_) effectX_->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() = default;

bool AEffGUIEditor::getRect(ERect** result) {
  if (!result) return false;
  *result = &rect;
  return true;
}

bool AEffGUIEditor::open(void* window) {
  // Sets no frame, so idle and wheel calls stay without effect until one is assigned.
  parentWindow_ = window;
  return true;
}

void AEffGUIEditor::close() {
  frame = nullptr;
}

void AEffGUIEditor::idle() {
  if (!frame) return;
  if (updateFlag_) {
    // Cleared before the frame is called, so a request raised meanwhile survives to the next idle.
    updateFlag_ = false;
    frame->setDirty(true);
  }
  frame->idle();
}

// No view of the toolkit takes keys; a derived editor may.
bool AEffGUIEditor::onKeyDown(VstKeyCode& /*key*/) {
  return false;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& /*key*/) {
  return false;
}

bool AEffGUIEditor::onWheel(float distance) {
  if (!frame) return false;
  CPoint where;
  frame->getCurrentMouseLocation(where);
  return frame->onWheel(where, distance);
}

void AEffGUIEditor::setParameter(int32_t /*index*/, float /*value*/) {
  postUpdate();
}

void AEffGUIEditor::beginEdit(int32_t index) {
  if (effectX_) effectX_->beginEdit(index);
}

void AEffGUIEditor::endEdit(int32_t index) {
  if (effectX_) effectX_->endEdit(index);
}

void AEffGUIEditor::doIdleStuff() {
  if (frame) frame->doIdleStuff();
}
