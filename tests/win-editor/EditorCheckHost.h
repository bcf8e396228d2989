#pragma once
// The smallest Windows host of the built plug-in for the editor check: it loads the DLL with
// LoadLibrary, makes the instance through its entry point, keeps a top-level window for the
// editor and records what the plug-in tells it (automation, edit brackets, resize requests).
//
// One instance per process (the host callback is a plain function); user-interface thread.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "vst/AEffect.h"

struct AutomateCall {
  VstInt32 index;
  float value;
};

class EditorCheckHost {
 public:
  EditorCheckHost();
  ~EditorCheckHost();
  EditorCheckHost(const EditorCheckHost&) = delete;
  EditorCheckHost& operator=(const EditorCheckHost&) = delete;

  // Loads the library and opens one instance; false with the reason in `error`.
  bool load(const std::wstring& libraryPath, std::string& error);
  // Opens the editor in the host's window, sized to the editor's rectangle.
  bool openEditor(std::string& error);
  void closeEditor();

  // Dispatches this thread's messages and calls the editor's idle, for about the time given.
  void run(DWORD milliseconds);
  // Runs until `done` says so or the time is up; true when done.
  template <typename Done>
  bool runUntil(DWORD milliseconds, Done done) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > milliseconds) return false;
      run(20);
    }
    return true;
  }

  // Called every few tens of milliseconds from a timer, so it runs inside the editor's modal
  // loops too (a pop-up list's); empty for none.
  void setTick(std::function<void()> tick) { tick_ = std::move(tick); }

  VstInt32 findParameter(const char* name);
  float parameter(VstInt32 index) { return effect_->getParameter(effect_, index); }
  void setParameter(VstInt32 index, float value) { effect_->setParameter(effect_, index, value); }

  HMODULE library() const { return library_; }
  HWND window() const { return window_; }
  // The editor's window: the child the plug-in made in ours (null before effEditOpen).
  HWND editorWindow() const { return GetWindow(window_, GW_CHILD); }
  // The editor's size: its rectangle at the opening, then what it asked the host for.
  int editorWidth() const { return editorWidth_; }
  int editorHeight() const { return editorHeight_; }

  const std::vector<AutomateCall>& automated() const { return automated_; }
  int beginEdits() const { return beginEdits_; }
  int endEdits() const { return endEdits_; }
  void clearRecords();

 private:
  static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                        VstIntPtr value, void* ptr, float opt);
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value);
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  void fitWindow(int width, int height);
  static void CALLBACK timer(HWND window, UINT message, UINT_PTR id, DWORD time);

  HMODULE library_ = nullptr;
  AEffect* effect_ = nullptr;
  HWND window_ = nullptr;
  UINT_PTR timer_ = 0;
  std::function<void()> tick_;
  bool editorOpen_ = false;
  int editorWidth_ = 0;
  int editorHeight_ = 0;
  std::vector<AutomateCall> automated_;
  int beginEdits_ = 0;
  int endEdits_ = 0;
};
