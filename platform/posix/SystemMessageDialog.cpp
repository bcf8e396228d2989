// Message boxes on POSIX desktops: the dialog tool, else standard error.
#include <vector>

#include "platform/StandardErrorAnswer.h"
#include "platform/SystemDialogs.h"
#include "platform/posix/DialogTool.h"
#include "platform/posix/Subprocess.h"

namespace platform {
namespace {

// zenity expands backslash sequences in its text; doubling keeps paths such as D:\a as written.
std::string zenityLiteral(const std::string& text) {
  std::string literal;
  for (char c : text) {
    if (c == '\\') literal += '\\';
    literal += c;
  }
  return literal;
}

}  // namespace

MessageDialog::Answer presentSystemMessage(const std::string& caption, const std::string& text,
                                           MessageDialog::Kind kind) {
  DialogTool tool = DialogTool::find();
  std::vector<std::string> arguments{tool.path};
  bool question = kind == MessageDialog::Kind::YesNo;
  if (tool.kind == DialogTool::Kind::Zenity) {
    arguments.insert(arguments.end(), {question ? "--question" : "--info", "--title=" + caption,
                                       "--text=" + zenityLiteral(text), "--no-markup"});
  } else if (tool.kind == DialogTool::Kind::Kdialog) {
    arguments.insert(arguments.end(),
                     {"--title", caption, question ? "--yesno" : "--msgbox", text});
  }
  // Both tools exit with 0 for OK/Yes and 1 for No or a closed box.
  int status = tool.kind == DialogTool::Kind::None ? -1 : Subprocess::run(arguments, nullptr);
  if (status == 0 || status == 1) {
    if (!question) return MessageDialog::Answer::Ok;
    return status == 0 ? MessageDialog::Answer::Yes : MessageDialog::Answer::No;
  }
  return answerOnStandardError(caption, text, kind);
}

}  // namespace platform
