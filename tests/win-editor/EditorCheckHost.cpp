/*
 * Drives one plug-in instance from loading to closing and keeps what it reports. Opcodes go out
 * through dispatch(); the plug-in's calls come back to the static callback(), which reaches the
 * object through theHost, logs automation and passes the opcode to answer() for the return value.
 * load() has to succeed before openEditor(), since dispatch() without an effect returns 0 and the
 * opening then fails. The tick function needs a running message loop, such as the one in run().
 */
#include "EditorCheckHost.h"

#include <cstring>

namespace {

constexpr const wchar_t* kWindowClass = L"OrbexEditorCheckHost";
constexpr float kSampleRate = 44100.0f;
constexpr VstIntPtr kBlockSize = 512;
constexpr UINT kTickMilliseconds = 50;

EditorCheckHost* theHost = nullptr;

// GetProcAddress hands out every export as one function type; the entry point has its own.
VstPluginMainProc entryPoint(HMODULE library, const char* name) {
  return reinterpret_cast<VstPluginMainProc>(
      reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

EditorCheckHost::EditorCheckHost() {
  theHost = this;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
  // At the screen's top left, so screen and window coordinates are easy to tell apart.
  window_ =
      CreateWindowExW(0, kWindowClass, L"Orbex editor check", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      0, 0, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  // Without a window the requested id is ignored, so the returned one is kept: KillTimer needs it.
  timer_ = SetTimer(nullptr, 0, kTickMilliseconds, &EditorCheckHost::timer);
}

EditorCheckHost::~EditorCheckHost() {
  if (timer_) KillTimer(nullptr, timer_);
  // The editor closes before the effect, and the effect before FreeLibrary can unmap the
  // dispatcher's code. theHost is cleared last, so calls the plug-in makes while closing still get
  // answers.
  closeEditor();
  if (effect_) dispatch(effClose);
  if (library_) FreeLibrary(library_);
  if (window_) DestroyWindow(window_);
  theHost = nullptr;
}

bool EditorCheckHost::load(const std::wstring& libraryPath, std::string& error) {
  library_ = LoadLibraryW(libraryPath.c_str());
  if (!library_) {
    error = "LoadLibrary failed (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  VstPluginMainProc entry = entryPoint(library_, "VSTPluginMain");
  if (!entry) entry = entryPoint(library_, "main");
  if (!entry) {
    error = "the library exports neither VSTPluginMain nor main";
    return false;
  }
  // effect_ is still null while the entry point runs; a version query made from inside it is
  // answered through theHost alone.
  effect_ = entry(&EditorCheckHost::callback);
  if (!effect_ || effect_->magic != kEffectMagic) {
    error = "the entry point made no effect";
    // Dropping the pointer keeps the destructor from sending effClose to something that is no
    // effect.
    effect_ = nullptr;
    return false;
  }
  if (!(effect_->flags & effFlagsHasEditor)) {
    error = "the plug-in reports no editor";
    return false;
  }
  dispatch(effOpen);
  dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
  dispatch(effSetBlockSize, 0, kBlockSize);
  return true;
}

bool EditorCheckHost::openEditor(std::string& error) {
  ERect* rect = nullptr;
  if (!dispatch(effEditGetRect, 0, 0, &rect) || !rect) {
    error = "effEditGetRect gave no rectangle";
    return false;
  }
  editorWidth_ = rect->right - rect->left;
  editorHeight_ = rect->bottom - rect->top;
  fitWindow(editorWidth_, editorHeight_);
  if (!dispatch(effEditOpen, 0, 0, window_)) {
    error = "effEditOpen failed";
    return false;
  }
  // Set before the child window is looked for, so that a failure there still gets its
  // effEditClose.
  editorOpen_ = true;
  if (!editorWindow()) {
    error = "the editor made no window in the host's window";
    return false;
  }
  return true;
}

void EditorCheckHost::closeEditor() {
  if (!editorOpen_) return;
  dispatch(effEditClose);
  editorOpen_ = false;
}

void EditorCheckHost::run(DWORD milliseconds) {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32. The body runs once even for 0 milliseconds.
  const DWORD start = GetTickCount();
  do {
    MSG message;
    // The null filter also takes messages that belong to no window, among them the timer's
    // WM_TIMER.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (editorOpen_) dispatch(effEditIdle);
    Sleep(10);
  } while (GetTickCount() - start < milliseconds);
}

VstInt32 EditorCheckHost::findParameter(const char* name) {
  // The match is exact and the first one wins; effect_ is read unchecked, so load() must have
  // succeeded.
  for (VstInt32 index = 0; index < effect_->numParams; ++index) {
    char text[256] = {};
    dispatch(effGetParamName, index, 0, text);
    if (std::strcmp(text, name) == 0) return index;
  }
  return -1;
}

void CALLBACK EditorCheckHost::timer(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/,
                                     DWORD /*time*/) {
  if (theHost && theHost->tick_) theHost->tick_();
}

void EditorCheckHost::clearRecords() {
  automated_.clear();
  beginEdits_ = endEdits_ = 0;
}

VstIntPtr VSTCALLBACK EditorCheckHost::callback(AEffect* /*effect*/, VstInt32 opcode,
                                                VstInt32 index, VstIntPtr value, void* /*ptr*/,
                                                float opt) {
  if (opcode == audioMasterAutomate && theHost) theHost->automated_.push_back({index, opt});
  return theHost ? theHost->answer(opcode, index, value) : 0;
}

VstIntPtr EditorCheckHost::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterBeginEdit:
      ++beginEdits_;
      return 1;
    case audioMasterEndEdit:
      ++endEdits_;
      return 1;
    case audioMasterSizeWindow:
      // The width arrives in index and the height in value.
      editorWidth_ = index;
      editorHeight_ = static_cast<int>(value);
      fitWindow(editorWidth_, editorHeight_);
      return 1;
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(kSampleRate);
    case audioMasterGetBlockSize:
      return kBlockSize;
    default:
      return 0;
  }
}

VstIntPtr EditorCheckHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                    float opt) {
  return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

void EditorCheckHost::fitWindow(int width, int height) {
  // Turns a client size into the outer size. With 8-pixel borders and 31 pixels above, 400 x 300
  // becomes {-8, -31, 408, 308}, so the window is set to 416 x 339.
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}
