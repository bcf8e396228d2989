#include "platform/win32/FileDialogRequest.h"

namespace platform {
namespace {

// A zero would end the name or the pattern list early.
std::string withoutZeros(std::string text) {
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

// The system dialog wants the extension without its dot, and nothing it cannot give a name.
std::string plainExtension(const std::string& extension) {
  return FileChooser::isPlainExtension(extension) ? extension : std::string();
}

}  // namespace

FileDialogRequest::FileDialogRequest(const FileChooser::Request& request)
    : title(withoutZeros(request.title)),
      initialFolder(withoutZeros(request.initialFolder)),
      defaultExtension(plainExtension(withoutZeros(request.defaultExtension))) {
  for (const FileChooser::Filter& entry : request.filters) {
    std::string patterns;
    for (const std::string& pattern : entry.patterns) {
      if (pattern.empty()) continue;
      if (!patterns.empty()) patterns += ';';
      patterns += withoutZeros(pattern);
    }
    if (patterns.empty()) continue;
    filterList += withoutZeros(entry.name);
    filterList += '\0';
    filterList += patterns;
    filterList += '\0';
  }
  filterList += '\0';  // the list ends in two zeros; the string's own zero is the second

  fields.lStructSize = sizeof fields;
  fields.hwndOwner = reinterpret_cast<HWND>(request.ownerWindow);
  fields.lpstrFilter = filterList.size() > 1 ? filterList.c_str() : nullptr;
  fields.nFilterIndex = 1;
  fields.lpstrFile = pathBuffer;
  fields.nMaxFile = kPathRoom;
  fields.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
  fields.lpstrTitle = title.c_str();
  fields.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
  // The program asks its own overwrite question after a save choice (no OFN_OVERWRITEPROMPT), and
  // the chosen file's folder comes from its path, so the current directory is left alone.
  fields.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (request.mode == FileChooser::Mode::Open) fields.Flags |= OFN_FILEMUSTEXIST;
}

}  // namespace platform
