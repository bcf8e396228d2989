#include "host/render/EditorSnapshotFile.h"

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/lib/VstPlugin.h"
#include "vst/EditorSnapshot.h"

namespace {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  FILE* file = static_cast<FILE*>(closure);
  return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS
                                                      : CAIRO_STATUS_WRITE_ERROR;
}

bool askForPicture(VstPlugin& plugin, EditorSnapshot& request) {
  return plugin.vendorSpecific(kEditorSnapshotRequest, kEditorSnapshotKind, &request, 0.0f) == 1;
}

// The PNG through a temporary file in the same folder (so the rename stays on one file system).
bool writePng(cairo_surface_t* picture, const std::string& path, std::string& error) {
  std::string temporary = path + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private; the picture gets the modes a new file normally has.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  FILE* file = fdopen(descriptor, "wb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    close(descriptor);
    unlink(temporary.c_str());
    return false;
  }
  const bool written =
      cairo_surface_write_to_png_stream(picture, writeToFile, file) == CAIRO_STATUS_SUCCESS;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": " + (written && closed ? std::strerror(errno) : "cannot write the picture");
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

SnapshotResult writeEditorSnapshot(VstPlugin& plugin, int page, int zoomPercent,
                                   const std::string& path, std::string& error) {
  // First without a buffer, to learn the size.
  EditorSnapshot request;
  request.page = page;
  request.zoomPercent = zoomPercent;
  askForPicture(plugin, request);
  if (request.width <= 0 || request.height <= 0) {
    error = "the plug-in cannot draw its editor";
    return SnapshotResult::kNotSupported;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(request.width) * request.height);
  request.pixels = pixels.data();
  request.capacity = static_cast<VstIntPtr>(pixels.size());
  if (!askForPicture(plugin, request)) {
    error = "the plug-in did not draw its editor";
    return SnapshotResult::kNotSupported;
  }

  cairo_surface_t* picture = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, request.width,
      request.height, request.width * static_cast<int>(sizeof(uint32_t)));
  const bool written = writePng(picture, path, error);
  cairo_surface_destroy(picture);
  return written ? SnapshotResult::kWritten : SnapshotResult::kWriteFailed;
}
