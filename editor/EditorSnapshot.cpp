// EditorBase::snapshot: the editor opened on an offscreen window for one picture, the way a
// host opens it (open, the page, one idle), its pixels copied out, and closed again.
#include "vst/EditorSnapshot.h"

#include <cstring>

#include "editor/EditorBase.h"
#include "editor/EditorZoom.h"
#include "gui/CFrame.h"
#include "gui/OffscreenWindow.h"

bool EditorBase::snapshot(EditorSnapshot& request) {
  if (getFrame() || !plugin()) return false;  // open in the host's window: not now
  if (request.page < 0 || request.page > 1) return false;
  if (editor_zoom::choiceOf(request.zoomPercent) < 0) return false;

  OffscreenWindowSystem offscreen;
  WindowSystem::ScopedOverride use(offscreen);
  if (!open(nullptr)) return false;
  CFrame* openFrame = getFrame();
  // The request's zoom, whatever the editor opened at; the stored choice stays as it is.
  openFrame->setZoom(editor_zoom::scaleOf(request.zoomPercent));
  if (request.page == 1) togglePage();
  idle();

  const OffscreenWindow* window = offscreen.lastWindow();
  bool drawn = false;
  if (window) {
    request.width = window->pixelWidth();
    request.height = window->pixelHeight();
    const VstIntPtr needed = static_cast<VstIntPtr>(request.width) * request.height;
    drawn = request.pixels && needed > 0 && request.capacity >= needed;
    for (int32_t row = 0; drawn && row < request.height; ++row)
      std::memcpy(request.pixels + static_cast<size_t>(row) * request.width,
                  window->data() + static_cast<size_t>(row) * window->stride(),
                  static_cast<size_t>(request.width) * sizeof(uint32_t));
  }
  close();
  return drawn;
}
