/*
 * Passes a question or notice to the dialog installed for a scope, or to the system's when there
 * is none, and returns its answer unchanged. ScopedOverride keeps only pointers: the replacement
 * must outlive it, and nested overrides must end in reverse order, since each destructor stores
 * back the pointer it found.
 */
#include "platform/MessageDialog.h"

#include <atomic>

#include "platform/SystemDialogs.h"

namespace platform {
namespace {

std::atomic<MessageDialog*> installed{nullptr};

class SystemMessageDialog : public MessageDialog {
 public:
  Answer present(const std::string& caption, const std::string& text, Kind kind) override {
    return presentSystemMessage(caption, text, kind);
  }
};

}  // namespace

MessageDialog::Answer MessageDialog::show(const std::string& caption, const std::string& text,
                                          Kind kind) {
  MessageDialog* dialog = installed.load(std::memory_order_acquire);
  return (dialog ? *dialog : system()).present(caption, text, kind);
}

MessageDialog& MessageDialog::system() {
  static SystemMessageDialog dialog;
  return dialog;
}

MessageDialog::ScopedOverride::ScopedOverride(MessageDialog& replacement)
    : previous(installed.exchange(&replacement, std::memory_order_acq_rel)) {}

MessageDialog::ScopedOverride::~ScopedOverride() {
  installed.store(previous, std::memory_order_release);
}

}  // namespace platform
