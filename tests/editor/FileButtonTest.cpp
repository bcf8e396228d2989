// File buttons: the chosen path goes to the plug-in as its tag's text, the overwrite question,
// cancelled and unknown-mode dialogs, and the folder remembered in the settings store.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/EditorRig.h"
#include "editor/FileButton.h"
#include "platform/FileChooser.h"
#include "platform/MessageDialog.h"
#include "settings/RegistryStore.h"
#include "support/ScratchConfig.h"

namespace {

// Answers each dialog with the next scripted path (none left: cancelled) and keeps the requests.
struct ScriptedDialogs : platform::FileChooser {
  bool choose(const Request& request, std::string& path) override {
    // Kept before the answer is looked up, so a cancelled dialog counts as a request too.
    requests.push_back(request);
    if (answers.empty()) return false;
    path = answers.front();
    answers.pop_front();
    return true;
  }
  std::deque<std::string> answers;
  std::vector<Request> requests;
};

// Gives the same answer to every question, No unless a test changes it, and keeps each one as
// "caption: text".
struct ScriptedQuestions : platform::MessageDialog {
  Answer present(const std::string& caption, const std::string& text, Kind) override {
    asked.push_back(caption + ": " + text);
    return answer;
  }
  Answer answer = Answer::No;
  std::vector<std::string> asked;
};

// Member order matters: the scratch settings exist before any rig reads them, and each override is
// declared after the fake it refers to, so it is removed first.
class FileButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = config.path() + "/sounds";
    // create_directories returns true only when it creates something, so this also requires that
    // the folder was not there before.
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    program = folder + "/Saved.fxp";
    // A short-lived rig, never opened, writes a real preset file. It is gone when SetUp returns,
    // so each test starts with its own plug-in.
    auto rig = std::make_unique<EditorRig>();
    ASSERT_TRUE(rig->plugin().savePresetFile(program.c_str()));
  }
  std::string textOf(EditorRig& rig, int32_t tag) {
    // Zero-filled, so the result is an empty string if the plug-in writes nothing.
    char text[320] = {};
    rig.plugin().getParameterText(tag, text, sizeof text);
    return text;
  }
  static std::string storedFolder(const char* name) {
    char text[320] = {};
    // A missing entry reads as an empty string, the same as an empty stored one.
    return RegistryStore().readString(name, text, sizeof text) ? text : "";
  }
  static FileButton& button(EditorRig& rig, int32_t tag) {
    // The cast result is dereferenced at once, so the editor must be open and the tag must belong
    // to a file button.
    return *dynamic_cast<FileButton*>(rig.editor().tagViews(tag).primary);
  }

  testsupport::ScratchConfig config;
  ScriptedDialogs dialogs;
  platform::FileChooser::ScopedOverride useDialogs{dialogs};
  ScriptedQuestions questions;
  platform::MessageDialog::ScopedOverride useQuestions{questions};
  std::string folder;
  std::string program;
};

TEST_F(FileButtonTest, ImportSendsThePathAndTheExportStartsInItsFolderAfterAReload) {
  {
    // The inner scope destroys this rig before the second one starts, so the folder found later
    // can come only from the settings store.
    EditorRig rig;
    rig.open();
    dialogs.answers.push_back(program);
    rig.window().click(EditorRig::centre(TestEditor::kImportRect));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const auto& request = dialogs.requests[0];
    EXPECT_EQ(request.mode, platform::FileChooser::Mode::Open);
    EXPECT_EQ(request.title, "Import Orbex Sound Program");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].name, "VSTi Standard FXP format");
    EXPECT_EQ(request.filters[0].patterns, std::vector<std::string>{"*.FXP"});
    // The extension matches the "*.FXP" pattern without its "*." part.
    EXPECT_EQ(request.defaultExtension, "FXP");
    EXPECT_EQ(textOf(rig, TestEditor::kImportTag), program);
    EXPECT_EQ(button(rig, TestEditor::kImportTag).lastFolder(), folder);
    EXPECT_TRUE(questions.asked.empty());
    // A path is sent as text, not as a parameter edit, so no beginEdit may appear in the log.
    for (const HostRequest& r : EditorRig::requests()) EXPECT_NE(r.opcode, audioMasterBeginEdit);
  }
  EXPECT_EQ(storedFolder("OrbexPresets"), folder);

  EditorRig reloaded;  // a new instance reads the folder from the settings store
  reloaded.open();
  // Import and export buttons share the "OrbexPresets" entry, so a folder chosen in one opens in
  // the other. The single scripted answer is used up, so this dialog is cancelled after its
  // request is kept.
  reloaded.window().click(EditorRig::centre(TestEditor::kExportRect));
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[1].mode, platform::FileChooser::Mode::Save);
  EXPECT_EQ(dialogs.requests[1].initialFolder, folder);
}

TEST_F(FileButtonTest, DecliningToOverwriteSendsNothingAndKeepsTheFolder) {
  EditorRig rig;
  rig.open();
  std::ifstream before(program, std::ios::binary);
  // The contents are read before the click and compared afterwards, which shows that the declined
  // export left the file as it was.
  const std::string bytes((std::istreambuf_iterator<char>(before)), {});

  dialogs.answers.push_back(program);
  questions.answer = platform::MessageDialog::Answer::No;
  rig.window().click(EditorRig::centre(TestEditor::kExportRect));
  ASSERT_EQ(questions.asked.size(), 1u);
  EXPECT_EQ(questions.asked[0], "Export Orbex Sound Program: Overwrite existing file ?");
  EXPECT_EQ(textOf(rig, TestEditor::kExportTag), "");
  EXPECT_EQ(button(rig, TestEditor::kExportTag).lastFolder(), "");
  EXPECT_EQ(storedFolder("OrbexPresets"), "");
  std::ifstream after(program, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes);
}

TEST_F(FileButtonTest, CancelledDialogSendsNothing) {
  EditorRig rig;
  rig.open();
  // With no scripted answer the dialog opens, is recorded and returns false.
  rig.window().click(EditorRig::centre(TestEditor::kImportRect));
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(textOf(rig, TestEditor::kImportTag), "");
  EXPECT_EQ(button(rig, TestEditor::kImportTag).text(), "");
}

TEST_F(FileButtonTest, ModeOtherThanOpenOrSaveShowsNothing) {
  EditorRig rig;
  rig.open();
  // An answer is queued on purpose: if a dialog did open, it would succeed and leave both a
  // request and a text.
  dialogs.answers.push_back(program);
  rig.window().click(EditorRig::centre(TestEditor::kOddModeRect));
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(button(rig, TestEditor::kOddModeTag).text(), "");
}

}  // namespace
