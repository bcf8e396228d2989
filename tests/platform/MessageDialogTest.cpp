/*
 * Follows a message along three routes: to an external dialog tool, to standard error when there
 * is no display or no usable tool, and to a replacement installed for one scope. The tools are
 * FakeDialogTool scripts, whose exit status decides the answer and whose recorded arguments are
 * compared whole. Environment, standard error and the current override belong to the whole
 * process, so the tests change them through scoped objects or a matched pair of capture calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/FakeDialogTool.h"
#include "platform/MessageDialog.h"

namespace {

using platform::MessageDialog;
using testing_support::FakeDialogTool;
using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;
using Kind = MessageDialog::Kind;
using Answer = MessageDialog::Answer;

// Text full of what a shell would act on: it must reach the tool as one plain argument.
const std::string kHostileText =
    "Can't load \"$(touch pwned)\" `id` ; rm -rf ~ | x > y\nD:\\a\\b.fxp";

TEST(MessageDialog, WithoutADisplayTheTextGoesToStandardErrorAndAQuestionAnswersNo) {
  ScratchFolder emptyBin;
  ScopedEnvironment path("PATH", emptyBin.path());
  ScopedEnvironment display("DISPLAY", std::nullopt);
  // With both variables removed, the result does not depend on the desktop session that the tests
  // run in.
  ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);

  // One capture spans both calls, so printed holds both messages. Google Test allows a single
  // capture of standard error at a time, so it must be closed before another starts.
  testing::internal::CaptureStderr();
  Answer question = MessageDialog::show("Clear ECS", "Do you want to clear?", Kind::YesNo);
  Answer notice = MessageDialog::show("Load Error", "File not found", Kind::Ok);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(question, Answer::No);
  EXPECT_EQ(notice, Answer::Ok);
  EXPECT_NE(printed.find("Clear ECS: Do you want to clear?"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Load Error: File not found"), std::string::npos) << printed;
}

TEST(MessageDialog, ADisplayWithoutAnyToolFallsBackToStandardError) {
  ScratchFolder emptyBin;
  ScopedEnvironment path("PATH", emptyBin.path());
  ScopedEnvironment display("DISPLAY", std::string(":0"));
  testing::internal::CaptureStderr();
  // A question that could not be displayed is answered No, so the caller does not go ahead without
  // consent.
  EXPECT_EQ(MessageDialog::show("Caption", "Text", Kind::YesNo), Answer::No);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Caption: Text"), std::string::npos);
}

TEST(MessageDialog, ZenityGetsAnArgumentVectorAndItsStatusIsTheAnswer) {
  struct Case {
    Kind kind;
    int status;
    Answer expected;
    const char* mode;
  } cases[] = {
      {Kind::YesNo, 0, Answer::Yes, "--question"},
      {Kind::YesNo, 1, Answer::No, "--question"},
      {Kind::Ok, 0, Answer::Ok, "--info"},
      {Kind::Ok, 1, Answer::Ok, "--info"},  // closed with the window button
  };
  for (const Case& c : cases) {
    FakeDialogTool zenity("zenity", c.status);
    EXPECT_EQ(MessageDialog::show("Clear ECS", kHostileText, c.kind), c.expected);
    // zenity expands backslash sequences, so backslashes reach it doubled.
    std::string shown = "Can't load \"$(touch pwned)\" `id` ; rm -rf ~ | x > y\nD:\\\\a\\\\b.fxp";
    // Comparing the whole vector proves that no shell parsed the text: it would have split it at
    // spaces or run the substitution. The real line end stays as it is.
    EXPECT_EQ(zenity.arguments(), (std::vector<std::string>{c.mode, "--title=Clear ECS",
                                                            "--text=" + shown, "--no-markup"}));
  }
}

TEST(MessageDialog, KdialogIsUsedWhenZenityIsMissing) {
  FakeDialogTool kdialog("kdialog", 0);
  EXPECT_EQ(MessageDialog::show("Clear ECS", kHostileText, Kind::YesNo), Answer::Yes);
  // Unlike zenity, kdialog is handed the text with its backslashes single.
  EXPECT_EQ(kdialog.arguments(),
            (std::vector<std::string>{"--title", "Clear ECS", "--yesno", kHostileText}));
}

TEST(MessageDialog, AToolThatFailsOtherwiseCountsAsNoAndTellsStandardError) {
  // Status 1 is an answer, but 5 is not, so the text goes to standard error as it does without a
  // tool.
  FakeDialogTool zenity("zenity", 5);  // e.g. the tool's own timeout
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageDialog::show("Caption", "Text", Kind::YesNo), Answer::No);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Caption: Text"), std::string::npos);
}

// Keeps the calls in order and returns answer as it stands at that moment, so a test can change it
// between calls.
struct RecordingDialog : MessageDialog {
  struct Call {
    std::string caption, text;
    Kind kind;
  };
  std::vector<Call> calls;
  Answer answer = Answer::Yes;
  Answer present(const std::string& caption, const std::string& text, Kind kind) override {
    calls.push_back({caption, text, kind});
    return answer;
  }
};

TEST(MessageDialog, ATestImplementationCapturesCallsForItsScopeOnly) {
  ScratchFolder emptyBin;
  ScopedEnvironment path("PATH", emptyBin.path());
  ScopedEnvironment display("DISPLAY", std::nullopt);
  RecordingDialog outer, inner;
  {
    MessageDialog::ScopedOverride useOuter(outer);
    {
      MessageDialog::ScopedOverride useInner(inner);
      EXPECT_EQ(MessageDialog::show("A", "a", Kind::YesNo), Answer::Yes);
    }
    // The inner override has ended, so this No must come through; inner would still say Yes.
    outer.answer = Answer::No;
    EXPECT_EQ(MessageDialog::show("B", "b", Kind::YesNo), Answer::No);
  }
  // One call each shows that a nested override hides the outer one instead of passing calls on to
  // it.
  ASSERT_EQ(inner.calls.size(), 1u);
  EXPECT_EQ(inner.calls[0].caption, "A");
  ASSERT_EQ(outer.calls.size(), 1u);
  EXPECT_EQ(outer.calls[0].text, "b");
  EXPECT_EQ(outer.calls[0].kind, Kind::YesNo);
  // Back to the system implementation: no display, so No.
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageDialog::show("C", "c", Kind::YesNo), Answer::No);
  // The text is not checked, but the capture still has to be closed.
  testing::internal::GetCapturedStderr();
}

}  // namespace
