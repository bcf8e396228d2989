#include "settings/FileDialog.h"

#include "platform/FileChooser.h"
#include "platform/MessageDialog.h"
#include "settings/FileAccess.h"
#include "settings/RegistryStore.h"

namespace {

// The extension a typed name without one receives: the text after the pattern's last '.'
// ("*.MOD" gives "MOD"; "*.*" gives "*", which the system dialog does not apply).
std::string extensionOfPattern(const std::string& pattern) {
  const size_t dot = pattern.rfind('.');
  return dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
}

}  // namespace

FileDialog::FileDialog(bool attached, uintptr_t ownerWindow)
    : attached_(attached), ownerWindow_(attached ? ownerWindow : 0) {}

FileDialog::~FileDialog() {
  if (!lastFolder_.empty()) RegistryStore().writeString(registryName_.c_str(), lastFolder_.c_str());
}

void FileDialog::setRegistryName(const char* name) {
  registryName_ = name && name[0] ? name : kDefaultRegistryName;
}

void FileDialog::setExtraPattern(int32_t slot, const char* pattern) {
  if (slot < 0 || slot >= kExtraPatternCount) return;
  extraPatterns_[slot] = pattern ? pattern : "";
}

const std::string& FileDialog::extraPattern(int32_t slot) const {
  static const std::string kNone;
  return slot >= 0 && slot < kExtraPatternCount ? extraPatterns_[slot] : kNone;
}

const std::string& FileDialog::run() {
  path_.clear();
  if (!attached_ || (mode_ != kOpen && mode_ != kSave)) return path_;

  if (lastFolder_.empty()) {
    char folder[kFolderSize] = {};
    if (RegistryStore().readString(registryName_.c_str(), folder, kFolderSize))
      lastFolder_ = folder;
  }

  path_ = choose();
  if (!path_.empty()) {
    char folder[kFolderSize] = {};
    if (FileAccess().directoryOf(path_.c_str(), folder, kFolderSize)) {
      lastFolder_ = folder;
      RegistryStore().writeString(registryName_.c_str(), lastFolder_.c_str());
    }
  }
  return path_;
}

std::string FileDialog::choose() {
  platform::FileChooser::Request request;
  request.mode =
      mode_ == kSave ? platform::FileChooser::Mode::Save : platform::FileChooser::Mode::Open;
  request.title = title_;
  platform::FileChooser::Filter filter{typeText_, {pattern_}};
  for (const std::string& extra : extraPatterns_)
    if (!extra.empty()) filter.patterns.push_back(extra);
  request.filters.push_back(filter);
  // A folder too long to be a folder of this program is not offered.
  if (lastFolder_.size() < static_cast<size_t>(FileAccess::kRefusedLength))
    request.initialFolder = lastFolder_;
  request.defaultExtension = extensionOfPattern(pattern_);
  request.ownerWindow = ownerWindow_;

  std::string chosen;
  if (!platform::FileChooser::show(request, chosen)) return std::string();
  // The dialog has room for kPathSize - 1 characters; a longer choice is refused whole rather
  // than cut into the name of some other file.
  if (chosen.size() >= static_cast<size_t>(kPathSize)) return std::string();

  if (mode_ == kSave && FileAccess().exists(chosen.c_str()) &&
      platform::MessageDialog::show(title_, kOverwriteQuestion,
                                    platform::MessageDialog::Kind::YesNo) !=
          platform::MessageDialog::Answer::Yes)
    return std::string();
  return chosen;
}
