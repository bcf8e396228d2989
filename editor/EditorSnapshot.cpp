// EditorBase::snapshot: the editor opened on an offscreen window for one picture, the way a
// host opens it (open, the page, one idle), its pixels copied out, and closed again.
#include "vst/EditorSnapshot.h"

#include <algorithm>
#include <cstring>

#include "editor/EditorBase.h"
#include "gui/CFrame.h"
#include "gui/OffscreenWindow.h"

namespace {
constexpr VstInt32 kZoomPercents[] = {100, 150, 200};
}  // namespace

bool EditorBase::snapshot(EditorSnapshot& request) {
  if (getFrame() || !plugin()) return false;  // open in the host's window: not now
  if (request.page < 0 || request.page > 1) return false;
  if (std::find(std::begin(kZoomPercents), std::end(kZoomPercents), request.zoomPercent) ==
      std::end(kZoomPercents))
    return false;

  OffscreenWindowSystem offscreen;
  WindowSystem::ScopedOverride use(offscreen);
  if (!open(nullptr)) return false;
  CFrame* openFrame = getFrame();
  if (request.zoomPercent != 100) openFrame->setZoom(request.zoomPercent / 100.0);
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
