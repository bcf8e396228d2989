/*
 * Chooses the dialog program: none without a non-empty display variable, otherwise zenity from
 * PATH, then kdialog. If both searches fail, path is left empty and kind stays None.
 */
#include "platform/posix/DialogTool.h"

#include <cstdlib>

#include "platform/posix/Subprocess.h"

namespace platform {
namespace {

bool environmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] != '\0';
}

}  // namespace

DialogTool DialogTool::find() {
  DialogTool tool;
  if (!environmentSet("DISPLAY") && !environmentSet("WAYLAND_DISPLAY")) return tool;
  if (!(tool.path = Subprocess::findInPath("zenity")).empty()) {
    tool.kind = Kind::Zenity;
  } else if (!(tool.path = Subprocess::findInPath("kdialog")).empty()) {
    tool.kind = Kind::Kdialog;
  }
  return tool;
}

}  // namespace platform
