#pragma once
// Stand-ins for the system's file dialog and message boxes, installed for one scope: the file
// dialog answers with the next scripted path (or cancels when none is left) and records every
// request; the message box records every question and gives one fixed answer.

#include <deque>
#include <string>
#include <vector>

#include "platform/FileChooser.h"
#include "platform/MessageDialog.h"

namespace testing_support {

class ScriptedFileChooser : public platform::FileChooser {
 public:
  ScriptedFileChooser() : use_(*this) {}
  bool choose(const Request& request, std::string& path) override {
    requests.push_back(request);
    if (answers.empty()) return false;
    path = answers.front();
    answers.pop_front();
    return !path.empty();
  }
  std::deque<std::string> answers;  // an empty answer cancels
  std::vector<Request> requests;

 private:
  ScopedOverride use_;
};

class AnsweringMessages : public platform::MessageDialog {
 public:
  struct Shown {
    std::string caption, text;
    Kind kind;
  };
  explicit AnsweringMessages(Answer answer = Answer::No) : answer(answer), use_(*this) {}
  Answer present(const std::string& caption, const std::string& text, Kind kind) override {
    shown.push_back({caption, text, kind});
    return answer;
  }
  Answer answer;
  std::vector<Shown> shown;

 private:
  ScopedOverride use_;
};

}  // namespace testing_support
