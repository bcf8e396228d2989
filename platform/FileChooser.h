#pragma once
// Platform side of the file dialog: the OS service under FileDialog (settings/), the design's
// facade, which everything above the platform layer uses.
//
// The system's open and save dialogs, modal on the calling thread (the user-interface thread).
//
// The system implementation runs the desktop's dialog tool (DialogTool: zenity --file-selection,
// else kdialog). Without a tool or a display no dialog can be shown and the choice counts as
// cancelled. The save dialog asks nothing about existing files: the program asks its own
// overwrite question (MessageDialog) after the choice.
//
// Tests install their own implementation for a scope, as with MessageDialog:
//   platform::FileChooser::ScopedOverride use(myFakeDialogs);

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class FileChooser {
 public:
  enum class Mode { Open, Save };

  struct Filter {
    std::string name;                   // e.g. "VSTi Standard FXP format"
    std::vector<std::string> patterns;  // e.g. {"*.FXP"}; matched without regard to case
  };

  struct Request {
    Mode mode = Mode::Open;
    std::string title;
    std::vector<Filter> filters;   // the first one is selected
    std::string initialFolder;     // empty: the current directory
    std::string defaultExtension;  // without the dot; given to a chosen name that has none
    uintptr_t ownerWindow = 0;     // native window the dialog belongs to; 0 for none
  };

  virtual ~FileChooser() = default;
  // Shows the dialog; true with the chosen full path, false when cancelled or not shown.
  virtual bool choose(const Request& request, std::string& path) = 0;

  // Through the installed implementation. A chosen file name without any '.' gets
  // request.defaultExtension (when that is a plain extension, not a wildcard).
  static bool show(const Request& request, std::string& path);
  static FileChooser& system();
  // Whether `extension` can be given to a name: not empty, no dot, wildcard or separator.
  static bool isPlainExtension(const std::string& extension);

  class ScopedOverride {
   public:
    explicit ScopedOverride(FileChooser& replacement);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

   private:
    FileChooser* previous;
  };
};

}  // namespace platform
