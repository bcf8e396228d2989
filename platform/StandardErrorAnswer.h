#pragma once
// What a message box comes to where none can be shown (no desktop, no dialog program, or boxes
// switched off): the caption and text go to standard error, an OK box counts as acknowledged and
// a Yes/No question is answered No.

#include <string>

#include "platform/MessageDialog.h"

namespace platform {

MessageDialog::Answer answerOnStandardError(const std::string& caption, const std::string& text,
                                            MessageDialog::Kind kind);

}  // namespace platform
