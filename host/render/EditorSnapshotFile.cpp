/*
 * Has the plug-in draw its editor into memory and stores the picture as a PNG file. The same
 * request goes out twice through askForPicture: the first answer brings the width and height, the
 * second fills a pixel buffer allocated to that size.
 */
#include "host/render/EditorSnapshotFile.h"

#include <vector>

#include "host/lib/VstPlugin.h"
#include "host/render/PngFile.h"
#include "vst/EditorSnapshot.h"

namespace {

bool askForPicture(VstPlugin& plugin, EditorSnapshot& request) {
  return plugin.vendorSpecific(kEditorSnapshotRequest, kEditorSnapshotKind, &request, 0.0f) == 1;
}

}  // namespace

SnapshotResult writeEditorSnapshot(VstPlugin& plugin, int page, int zoomPercent,
                                   const std::string& path, std::string& error) {
  // First without a buffer, to learn the size.
  EditorSnapshot request;
  request.page = page;
  request.zoomPercent = zoomPercent;
  // The return value is not used here; the size left in the request decides.
  askForPicture(plugin, request);
  if (request.width <= 0 || request.height <= 0) {
    error = "the plug-in cannot draw its editor";
    return SnapshotResult::kNotSupported;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(request.width) * request.height);
  request.pixels = pixels.data();
  // The capacity counts pixels, not bytes: 800 by 600 gives 480000.
  request.capacity = static_cast<VstIntPtr>(pixels.size());
  if (!askForPicture(plugin, request)) {
    error = "the plug-in did not draw its editor";
    return SnapshotResult::kNotSupported;
  }

  return writePngFile(pixels.data(), request.width, request.height, path, error)
             ? SnapshotResult::kWritten
             : SnapshotResult::kWriteFailed;
}
