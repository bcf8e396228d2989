/*
 * Runs FileDialog against a scripted file chooser and a message box with a fixed answer, so a case
 * can check both what run() returns and what the system was asked. State passes between dialog
 * objects through the settings store, where the remembered folder is kept under the registry name.
 * A case loads the answers first, calls run(), then looks at the recorded requests, the recorded
 * questions and the stored folder. The answers have to be in place before run(), because a chooser
 * with none left cancels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ScratchFolder.h"
#include "settings/FileDialog.h"
#include "settings/FileDialogFakes.h"
#include "settings/RegistryStore.h"
#include "support/ScratchConfig.h"

namespace {

using platform::FileChooser;
using platform::MessageDialog;
using testing_support::AnsweringMessages;
using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;
using testing_support::ScriptedFileChooser;

// Dialogs are locals of the test bodies, so their destructors, which may write a folder back, run
// while the store and the fakes of the fixture are still in place.
class FileDialogTest : public ::testing::Test {
 protected:
  // The program-import dialog of the editor, attached to an editor window.
  static void prepareImport(FileDialog& dialog, int32_t mode) {
    dialog.attach(0x4400007);
    // Every mode other than kSave gets the import title; the overwrite case later expects the
    // export title as the caption of its question.
    dialog.setTitle(mode == FileDialog::kSave ? "Export Orbex Sound Program"
                                              : "Import Orbex Sound Program");
    dialog.setTypeText("VSTi Standard FXP format");
    dialog.setPattern("*.FXP");
    dialog.setRegistryName("OrbexPresets");
    dialog.setMode(mode);
  }
  std::string stored(const char* name) const {
    char text[FileDialog::kFolderSize] = {};
    // The marker keeps a value that cannot be read apart from one that holds a folder, which the
    // cases about not writing anything depend on.
    return RegistryStore().readString(name, text, sizeof text) ? text : "<missing>";
  }
  // The stream is a temporary that closes at the end of the statement, so the file exists on disk
  // before run() looks for it. The parent folder must already be there, since ofstream creates
  // none.
  void makeFile(const std::string& path) const { std::ofstream(path) << "x"; }

  testsupport::ScratchConfig config;  // the settings store of this test alone
  ScratchFolder files;
  ScriptedFileChooser dialogs;
  // No is the starting answer, so an overwrite is refused unless a case changes the public answer
  // field, which is read afresh at each question.
  AnsweringMessages messages{MessageDialog::Answer::No};
};

TEST_F(FileDialogTest, StartsWithTheDefaultsAndShowsNothingWithoutAnOwner) {
  FileDialog dialog;
  EXPECT_EQ(dialog.title(), "File Dialog");
  EXPECT_EQ(dialog.typeText(), "Any File");
  EXPECT_EQ(dialog.pattern(), "*.*");
  for (int32_t slot = 0; slot < FileDialog::kExtraPatternCount; ++slot)
    EXPECT_EQ(dialog.extraPattern(slot), "");
  EXPECT_EQ(dialog.mode(), FileDialog::kOpen);
  EXPECT_EQ(dialog.registryName(), "FileDialog");
  EXPECT_EQ(dialog.lastFolder(), "");
  EXPECT_FALSE(dialog.isAttached());

  // With an answer waiting, an empty result cannot be a cancelled chooser; the empty request list
  // then shows that the chooser was never asked.
  dialogs.answers = {files / "a.fxp"};
  EXPECT_EQ(dialog.run(), "");
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(FileDialogTest, AModeOtherThanOpenOrSaveShowsNoDialog) {
  for (int32_t mode : {-1, 2, 7}) {
    // Passing true lets run() proceed without attach(), as later cases that get a path back show,
    // so here the mode alone holds the dialog back.
    FileDialog dialog(true);
    dialog.setMode(mode);
    dialogs.answers = {files / "a.fxp"};
    EXPECT_EQ(dialog.run(), "") << mode;
  }
  EXPECT_TRUE(dialogs.requests.empty());
  // Each dialog was destroyed at the end of its pass, so this covers the destructor as well as
  // run().
  EXPECT_EQ(stored("FileDialog"), "<missing>");
}

TEST_F(FileDialogTest, RequestCarriesTitleFilterExtensionAndOwner) {
  FileDialog dialog;
  prepareImport(dialog, FileDialog::kOpen);
  // These calls replace what prepareImport() set, so the request has to carry the last value
  // given.
  dialog.setTitle("Load Microtuning Definition");
  dialog.setTypeText("TUN format");
  dialog.setPattern("*.TUN");
  dialog.setExtraPattern(0, "*.SCL");
  dialog.setExtraPattern(2, "*.TXT");  // slot 1 stays absent
  dialog.setExtraPattern(3, "*.BAD");  // no such slot
  dialogs.answers = {files / "a.tun"};
  EXPECT_EQ(dialog.run(), files / "a.tun");

  ASSERT_EQ(dialogs.requests.size(), 1u);
  const FileChooser::Request& request = dialogs.requests[0];
  EXPECT_EQ(request.mode, FileChooser::Mode::Open);
  EXPECT_EQ(request.title, "Load Microtuning Definition");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "TUN format");
  // The main pattern comes first, then slots 0 and 2. The empty slot 1 leaves no blank entry, and
  // the write to slot 3 has no effect.
  EXPECT_EQ(request.filters[0].patterns, (std::vector<std::string>{"*.TUN", "*.SCL", "*.TXT"}));
  // Taken from the main pattern alone: "*.TUN" without its "*." gives "TUN".
  EXPECT_EQ(request.defaultExtension, "TUN");
  EXPECT_EQ(request.ownerWindow, 0x4400007u);
  EXPECT_EQ(request.initialFolder, "");  // nothing remembered yet
}

TEST_F(FileDialogTest, AfterAnImportTheNextDialogStartsInItsFolderAlsoInANewObject) {
  ASSERT_TRUE(std::filesystem::create_directory(files / "bank"));
  {
    FileDialog import;
    prepareImport(import, FileDialog::kOpen);
    dialogs.answers = {files / "bank/Lead.fxp"};
    EXPECT_EQ(import.run(), files / "bank/Lead.fxp");
    EXPECT_EQ(import.lastFolder(), files / "bank");
    // The import object is still alive here, so run() itself stored the folder and did not leave
    // that to the destructor.
    EXPECT_EQ(stored("OrbexPresets"), files / "bank");

    dialogs.answers = {""};  // cancelled: the folder stays
    EXPECT_EQ(import.run(), "");
    EXPECT_EQ(dialogs.requests.back().initialFolder, files / "bank");
  }
  // As after reloading the plug-in: the export dialog is a new object.
  FileDialog exporting;
  // The import object is gone by now, so its folder can reach this one only through the store,
  // under the registry name both share.
  prepareImport(exporting, FileDialog::kSave);
  dialogs.answers = {files / "bank/New.fxp"};
  EXPECT_EQ(exporting.run(), files / "bank/New.fxp");
  EXPECT_EQ(dialogs.requests.back().initialFolder, files / "bank");
  EXPECT_EQ(dialogs.requests.back().mode, FileChooser::Mode::Save);
  EXPECT_TRUE(messages.shown.empty());  // nothing to overwrite

  // Another key keeps its own folder.
  FileDialog tuning(true);
  tuning.setRegistryName("NoteFreqTables");
  dialogs.answers = {""};
  tuning.run();
  EXPECT_EQ(dialogs.requests.back().initialFolder, "");
}

TEST_F(FileDialogTest, OverwriteQuestionAnsweredNoSendsNothingAndKeepsTheFolder) {
  ASSERT_TRUE(std::filesystem::create_directory(files / "other"));
  // The remembered folder starts as the scratch root while the chosen file lies in "other", so a
  // refused save that still moved the folder would show up below.
  RegistryStore().writeString("OrbexPresets", files.path().c_str());
  makeFile(files / "other/Lead.fxp");

  FileDialog dialog;
  prepareImport(dialog, FileDialog::kSave);
  dialogs.answers = {files / "other/Lead.fxp"};
  EXPECT_EQ(dialog.run(), "");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Export Orbex Sound Program");
  EXPECT_EQ(messages.shown[0].text, "Overwrite existing file ?");
  EXPECT_EQ(messages.shown[0].kind, MessageDialog::Kind::YesNo);
  EXPECT_EQ(dialog.lastFolder(), files.path());
  EXPECT_EQ(stored("OrbexPresets"), files.path());

  // The same path again, now with consent: only an accepted choice returns the path and moves the
  // stored folder to "other".
  messages.answer = MessageDialog::Answer::Yes;
  dialogs.answers = {files / "other/Lead.fxp"};
  EXPECT_EQ(dialog.run(), files / "other/Lead.fxp");
  EXPECT_EQ(stored("OrbexPresets"), files / "other");
}

TEST_F(FileDialogTest, AnOpenDialogAsksNothingAboutExistingFiles) {
  makeFile(files / "Lead.fxp");
  FileDialog dialog;
  prepareImport(dialog, FileDialog::kOpen);
  dialogs.answers = {files / "Lead.fxp"};
  EXPECT_EQ(dialog.run(), files / "Lead.fxp");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FileDialogTest, DestructorWritesTheFolderBackOnlyWhenItHasOne) {
  {
    // Never run, so it has no folder to write as it goes.
    FileDialog unused(true);
    unused.setRegistryName("OrbexPresets");
  }
  EXPECT_EQ(stored("OrbexPresets"), "<missing>");
  {
    FileDialog dialog(true);
    dialog.setRegistryName("OrbexPresets");
    dialogs.answers = {files / "a.fxp"};
    dialog.run();
    // Another instance points the value elsewhere; this dialog's folder wins as it goes.
    RegistryStore().writeString("OrbexPresets", "/elsewhere");
  }
  EXPECT_EQ(stored("OrbexPresets"), files.path());
}

TEST_F(FileDialogTest, RegistryNameIsACopyAndFallsBackToTheDefault) {
  FileDialog dialog;
  char name[] = "OrbexPresets";
  dialog.setRegistryName(name);
  // Changing the caller's buffer afterwards shows that the dialog holds its own characters and not
  // the pointer.
  name[0] = 'X';
  EXPECT_EQ(dialog.registryName(), "OrbexPresets");
  dialog.setRegistryName("");
  EXPECT_EQ(dialog.registryName(), "FileDialog");
  // A different name goes in first; otherwise the default left by the empty string would hide a
  // null that changed nothing.
  dialog.setRegistryName("NoteFreqTables");
  dialog.setRegistryName(nullptr);
  EXPECT_EQ(dialog.registryName(), "FileDialog");
}

TEST_F(FileDialogTest, FoldersAndPathsBeyondTheirRoomAreNotUsed) {
  // A remembered folder of 319 characters is read but not offered to the dialog.
  const std::string longFolder = "/" + std::string(318, 'f');
  RegistryStore().writeString("FileDialog", longFolder.c_str());
  FileDialog dialog(true);
  dialogs.answers = {""};
  dialog.run();
  EXPECT_EQ(dialog.lastFolder(), longFolder);
  EXPECT_EQ(dialogs.requests.back().initialFolder, "");

  // A chosen path of 260 characters does not fit the dialog's room: refused, not cut.
  const std::string longPath = files.path() + "/" + std::string(259 - files.path().size(), 'p');
  // A folder of n characters, one slash and 259 - n letters make 260 for whatever scratch folder
  // is in use.
  ASSERT_EQ(longPath.size(), 260u);
  dialogs.answers = {longPath};
  EXPECT_EQ(dialog.run(), "");
  // One character less is accepted, which puts the limit exactly between 259 and 260.
  dialogs.answers = {longPath.substr(0, 259)};
  EXPECT_EQ(dialog.run(), longPath.substr(0, 259));
  // Only the folder part is remembered, so the long file name is dropped and the short scratch
  // folder replaces the 319 characters read earlier.
  EXPECT_EQ(dialog.lastFolder(), files.path());
}

}  // namespace
