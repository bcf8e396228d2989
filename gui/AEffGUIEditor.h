#pragma once
// The toolkit's editor base: it answers the editor opcodes for a frame (rectangle, open,
// close, idle, keys, wheel) and brackets the user's gestures for the host (beginEdit /
// endEdit through the effect). A derived editor makes its frame in open and releases it in
// close.
//
// User-interface thread, as every editor call.

#include <cstdint>

#include "vst/AEffEditor.h"
#include "vst/AEffect.h"

class AudioEffectX;
class CFrame;

class AEffGUIEditor : public AEffEditor {
 public:
  explicit AEffGUIEditor(AudioEffectX* effect);
  ~AEffGUIEditor() override;

  bool getRect(ERect** rect) override;
  // Keeps the parent window; the derived editor makes the frame. True.
  bool open(void* window) override;
  // Forgets the frame (the derived editor has released it).
  void close() override;
  // Lets the frame read its window's events and redraw what changed.
  void idle() override;
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;
  // The host's wheel, at the pointer's position over the frame.
  bool onWheel(float distance) override;

  // The host's parameter change for the editor: the base asks for a full refresh.
  virtual void setParameter(int32_t index, float value);
  virtual void postUpdate() { updateFlag_ = true; }

  // The host's edit bracket around a gesture on a parameter.
  virtual void beginEdit(int32_t index);
  virtual void endEdit(int32_t index);
  // Reads window events and redraws dirty views (inside a mouse loop).
  virtual void doIdleStuff();

  AudioEffectX* getEffectX() const { return effectX_; }
  CFrame* getFrame() const { return frame; }
  void* parentWindow() const { return parentWindow_; }

 protected:
  ERect rect{};
  CFrame* frame = nullptr;
  bool updateFlag_ = false;

 private:
  AudioEffectX* effectX_;
  void* parentWindow_ = nullptr;
};
