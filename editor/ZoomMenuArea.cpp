/*
 * Offers the zoom choices on a right click and forwards wheel movement to a sibling view. Both the
 * choice list and the percentage callback are consulted afresh at each click, so the check mark
 * follows the current zoom.
 */
#include "editor/ZoomMenuArea.h"

#include <utility>

#include "editor/EditorZoom.h"
#include "gui/CFrame.h"
#include "gui/CViewContainer.h"
#include "gui/FontIds.h"
#include "gui/MouseButtons.h"
#include "gui/PopupMenuRequest.h"

ZoomMenuArea::ZoomMenuArea(const CRect& size, ZoomChosen chosen,
                           std::function<int32_t()> currentPercent)
    : CView(size), chosen_(std::move(chosen)), currentPercent_(std::move(currentPercent)) {}

void ZoomMenuArea::mouse(CDrawContext* /*context*/, CPoint& where, int32_t buttons) {
  CFrame* frame = getFrame();
  if (!(buttons & kRButton) || !frame) return;
  const int32_t current = editor_zoom::choiceOf(currentPercent_());
  PopupMenuRequest request;
  for (int32_t k = 0; k < editor_zoom::kChoiceCount; ++k) {
    request.items.emplace_back(editor_zoom::kMenuItems[k]);
    request.checked.push_back(k == current);
  }
  request.current = current;
  // The list opens at the pointer: `where` is in the page's coordinates.
  const CRect page = getParentView() ? getParentView()->frameRect() : CRect();
  // Adding the page's corner converts to frame coordinates: a page at left 20 and a pointer at x
  // 35 give 55. The anchor is a single pixel.
  request.anchor = CRect::fromSize(page.left + where.x, page.top + where.y, 1, 1);
  request.fontId = kFontNormal;
  const int32_t choice = frame->showPopup(request);
  // The range test keeps an index outside the table, such as a negative one, from reaching
  // kPercents or the callback.
  if (choice >= 0 && choice < editor_zoom::kChoiceCount) chosen_(editor_zoom::kPercents[choice]);
}

bool ZoomMenuArea::onWheel(CDrawContext* context, const CPoint& where, float distance) {
  CViewContainer* page = getParentView();
  if (!page) return false;
  for (int32_t k = 0; k < page->getNbViews(); ++k) {
    CView* view = page->getView(k);
    // Skipping this view is essential: it lies under the pointer too, and calling its own onWheel
    // again would recurse without end.
    if (view != this && view->getMouseableArea().pointInside(where))
      return view->onWheel(context, where, distance);
  }
  return false;
}
