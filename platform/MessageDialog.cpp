#include "platform/MessageDialog.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<MessageDialog*> installed{nullptr};

}  // namespace

MessageDialog::Answer MessageDialog::show(const std::string& caption, const std::string& text,
                                          Kind kind) {
  MessageDialog* dialog = installed.load(std::memory_order_acquire);
  return (dialog ? *dialog : system()).present(caption, text, kind);
}

MessageDialog::ScopedOverride::ScopedOverride(MessageDialog& replacement)
    : previous(installed.exchange(&replacement, std::memory_order_acq_rel)) {}

MessageDialog::ScopedOverride::~ScopedOverride() {
  installed.store(previous, std::memory_order_release);
}

}  // namespace platform
