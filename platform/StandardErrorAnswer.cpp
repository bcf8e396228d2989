/*
 * Prints the caption and text to standard error and returns a fixed answer: No for a YesNo
 * question, with a note saying so, and Ok otherwise.
 */
#include "platform/StandardErrorAnswer.h"

#include <cstdio>

namespace platform {

MessageDialog::Answer answerOnStandardError(const std::string& caption, const std::string& text,
                                            MessageDialog::Kind kind) {
  bool question = kind == MessageDialog::Kind::YesNo;
  std::fprintf(stderr, "%s: %s%s\n", caption.c_str(), text.c_str(),
               question ? " [no dialog available: answered No]" : "");
  std::fflush(stderr);
  return question ? MessageDialog::Answer::No : MessageDialog::Answer::Ok;
}

}  // namespace platform
