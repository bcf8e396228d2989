#pragma once
// A product-specific vendorSpecific request of this plug-in: draw the editor offscreen into the
// caller's pixel buffer (orbex-render --snapshot uses it; no host knows it).
//   effVendorSpecific, index kEditorSnapshotRequest, value kEditorSnapshotKind, ptr: the record.
// The plug-in answers 1 when it drew the picture into `pixels`, 0 otherwise. It always fills
// `width` and `height` when it can draw at all, so a caller may ask once with no buffer to learn
// the size and again with one that large. It never writes past `capacity` pixels, and refuses
// the request while the editor is open in a host window.
//
// User-interface thread.

#include <cstdint>

#include "vst/AEffect.h"

constexpr VstInt32 kEditorSnapshotRequest = vstFourCharCode('Q', 'R', 'T', 'S');
constexpr VstIntPtr kEditorSnapshotKind = vstFourCharCode('S', 'n', 'a', 'p');

struct EditorSnapshot {
  VstInt32 recordSize = sizeof(EditorSnapshot);  // checked by the plug-in
  VstInt32 page = 0;                             // 0 main page, 1 second page
  VstInt32 zoomPercent = 100;                    // 100, 150 or 200
  VstInt32 width = 0;                            // device pixels, filled by the plug-in
  VstInt32 height = 0;
  uint32_t* pixels = nullptr;  // caller-owned: width * height ARGB words, row after row
  VstIntPtr capacity = 0;      // pixels the buffer holds
};
