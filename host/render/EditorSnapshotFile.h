#pragma once
// orbex-render --snapshot: the plug-in draws its editor offscreen (the EditorSnapshot request
// of vst/EditorSnapshot.h) and the picture is written as a PNG file, through a temporary file
// beside it that is renamed at the end, so a failed run never leaves a torn picture.

#include <string>

class VstPlugin;

enum class SnapshotResult {
  kWritten,
  kNotSupported,  // the plug-in does not draw its editor this way
  kWriteFailed,
};

// page: 0 main, 1 second. On failure, error holds one line.
SnapshotResult writeEditorSnapshot(VstPlugin& plugin, int page, int zoomPercent,
                                   const std::string& path, std::string& error);
