// The editor interface the effect drives through the editor opcodes (effEditOpen, effEditClose,
// effEditIdle, effEditGetRect, key and knob-mode opcodes, and the mouse wheel that arrives as a
// vendor-specific call). The toolkit's editor base derives from it. Every call comes on the
// host's user-interface thread. The effect owns its editor and deletes it in its destructor.
#pragma once

#include "vst/AEffectX.h"
#include "vst/EditorSnapshot.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
  virtual ~AEffEditor() = default;
  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  // *rect receives a pointer to the editor's size in pixels, owned by the editor; false (and
  // *rect null) when the size is unknown.
  virtual bool getRect(ERect** rect) = 0;
  // window: the host's parent window (an X11 window id on Linux, an HWND on Windows).
  virtual bool open(void* window) = 0;
  virtual void close() = 0;
  virtual void idle() = 0;

  // Optional: true when the editor consumed the key / handled the request.
  virtual bool onKeyDown(VstKeyCode& /*keyCode*/) { return false; }
  virtual bool onKeyUp(VstKeyCode& /*keyCode*/) { return false; }
  virtual bool setKnobMode(VstInt32 /*mode*/) { return false; }
  // distance: wheel steps, positive away from the user.
  virtual bool onWheel(float /*distance*/) { return false; }
  // Draws the editor offscreen into the snapshot's buffer (EditorSnapshot.h); false when the
  // editor cannot (the default) or the buffer is too small.
  virtual bool snapshot(EditorSnapshot& /*request*/) { return false; }

  AudioEffect* getEffect() const { return effect; }

 protected:
  AudioEffect* effect;
};
