#pragma once
// The desktop's dialog program behind message boxes and file dialogs: zenity, else kdialog, and
// only when a display is there to show it on ($DISPLAY or $WAYLAND_DISPLAY).

#include <string>

namespace platform {

struct DialogTool {
  enum class Kind { None, Zenity, Kdialog };

  Kind kind = Kind::None;
  std::string path;  // full path of the program; empty for Kind::None

  // Looks the tool up again at every call (the environment may change between calls).
  static DialogTool find();
};

}  // namespace platform
