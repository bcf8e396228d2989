/*
 * Runs the file dialog installed for a scope, or the system's when there is none, and completes
 * the chosen name. show collects the choice in a local string, so the caller's path changes only
 * on success. A ScopedOverride stores back the pointer it found, so nested ones must end in
 * reverse order.
 */
#include "platform/FileChooser.h"

#include <atomic>

#include "platform/FileSystem.h"
#include "platform/SystemDialogs.h"

namespace platform {
namespace {

std::atomic<FileChooser*> installed{nullptr};

class SystemFileChooser : public FileChooser {
 public:
  bool choose(const Request& request, std::string& path) override {
    return chooseWithSystemDialog(request, path);
  }
};

}  // namespace

bool FileChooser::show(const Request& request, std::string& path) {
  FileChooser* dialogs = installed.load(std::memory_order_acquire);
  std::string chosen;
  if (!(dialogs ? *dialogs : system()).choose(request, chosen) || chosen.empty()) return false;
  size_t nameStart = chosen.find_last_of(FileSystem::kSeparators);
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  // Dots in folders do not count: with extension "fxp", "/a.b/lead" becomes "/a.b/lead.fxp". A
  // path that ends in a separator has no name to extend.
  if (chosen.find('.', nameStart) == std::string::npos && nameStart < chosen.size() &&
      isPlainExtension(request.defaultExtension))
    chosen += "." + request.defaultExtension;
  path = chosen;
  return true;
}

bool FileChooser::isPlainExtension(const std::string& extension) {
  return !extension.empty() && extension.find_first_of("*?./\\") == std::string::npos;
}

FileChooser& FileChooser::system() {
  static SystemFileChooser dialogs;
  return dialogs;
}

FileChooser::ScopedOverride::ScopedOverride(FileChooser& replacement)
    : previous(installed.exchange(&replacement, std::memory_order_acq_rel)) {}

FileChooser::ScopedOverride::~ScopedOverride() {
  installed.store(previous, std::memory_order_release);
}

}  // namespace platform
