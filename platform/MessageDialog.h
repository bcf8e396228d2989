#pragma once
// Modal message boxes. (Not called "MessageBox": that name is a macro of the Windows headers.)
//
// Code that must ask or tell the user calls MessageDialog::show and gets the answer when the box
// is closed; the box is modal on the calling thread, so never call it on the audio thread (post a
// message to the idle queue instead). The system implementation uses the desktop's dialog tool
// (DialogTool); without one, or without a display, the caption and text go to standard error,
// an OK box counts as acknowledged and a Yes/No question is answered No.
//
// Tests install their own implementation for a scope:
//   struct Recorder : platform::MessageDialog { ... present(...) override { ... } };
//   Recorder recorder;
//   platform::MessageDialog::ScopedOverride use(recorder);

#include <string>

namespace platform {

class MessageDialog {
 public:
  enum class Kind { Ok, YesNo };
  enum class Answer { Ok, Yes, No };

  virtual ~MessageDialog() = default;
  // Shows one box and returns the answer: Ok for Kind::Ok, Yes or No for Kind::YesNo.
  virtual Answer present(const std::string& caption, const std::string& text, Kind kind) = 0;

  // Through the installed implementation (the system one unless a test overrides it).
  static Answer show(const std::string& caption, const std::string& text, Kind kind);
  static MessageDialog& system();

  class ScopedOverride {
   public:
    explicit ScopedOverride(MessageDialog& replacement);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

   private:
    MessageDialog* previous;
  };
};

}  // namespace platform
