// The common dialogs' description of a request, and the message box where no box may be shown.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/MessageDialog.h"
#include "platform/ScratchFolder.h"
#include "platform/win32/FileDialogRequest.h"
#include "platform/win32/InteractiveSession.h"

namespace {

using platform::FileChooser;

// A complete request to open a file. The save case starts from it too and changes only the fields
// in which it differs.
FileChooser::Request importRequest() {
  FileChooser::Request request;
  request.mode = FileChooser::Mode::Open;
  request.title = "Import Orbex Sound Program";
  request.filters.push_back({"VSTi Standard FXP format", {"*.FXP", "*.fxb"}});
  request.initialFolder = "C:\\Presets";
  request.defaultExtension = "FXP";
  // Not a real window: the number is only compared after its way through the request, and no
  // dialog is opened with it.
  request.ownerWindow = 0x1234;
  return request;
}

TEST(FileDialogRequest, TheOpenDialogGetsFilterFolderExtensionOwnerAndExplorerStyle) {
  platform::FileDialogRequest dialog(importRequest());
  const OPENFILENAMEA& fields = dialog.dialog();
  // The list holds zeros inside, so the expected text needs its length: 24 characters of name and
  // a zero, 11 of patterns joined by a semicolon, then two zeros that end the list, 38 in all.
  EXPECT_EQ(dialog.filter(), std::string("VSTi Standard FXP format\0*.FXP;*.fxb\0\0", 38));
  // Compares the pointers, not the texts: the structure points into the filter string held by the
  // request object, which therefore has to outlive any use of the structure.
  EXPECT_EQ(fields.lpstrFilter, dialog.filter().c_str());
  // The dialog counts filters from 1; 0 would mean a custom filter.
  EXPECT_EQ(fields.nFilterIndex, 1u);
  EXPECT_STREQ(fields.lpstrTitle, "Import Orbex Sound Program");
  EXPECT_STREQ(fields.lpstrInitialDir, "C:\\Presets");
  EXPECT_STREQ(fields.lpstrDefExt, "FXP");  // a name typed without extension gets it
  EXPECT_EQ(fields.hwndOwner, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(fields.nMaxFile, static_cast<DWORD>(MAX_PATH));
  EXPECT_EQ(fields.lStructSize, sizeof(OPENFILENAMEA));
  const DWORD style = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // Masked, so that further flags may be set without failing the case.
  EXPECT_EQ(fields.Flags & style, style);
  EXPECT_TRUE(fields.Flags & OFN_FILEMUSTEXIST);
  EXPECT_EQ(dialog.chosenPath(), "");
}

TEST(FileDialogRequest, TheSaveDialogLeavesTheOverwriteQuestionToTheProgram) {
  FileChooser::Request request = importRequest();
  request.mode = FileChooser::Mode::Save;
  request.initialFolder.clear();
  request.defaultExtension = "*";  // a wildcard is no extension to give a name
  request.ownerWindow = 0;
  platform::FileDialogRequest dialog(request);
  const OPENFILENAMEA& fields = dialog.dialog();
  EXPECT_FALSE(fields.Flags & OFN_OVERWRITEPROMPT);
  // A file to be saved may be a new one, so it need not exist, unlike in the open case.
  EXPECT_FALSE(fields.Flags & OFN_FILEMUSTEXIST);
  EXPECT_EQ(fields.lpstrInitialDir, nullptr);  // the current directory
  EXPECT_EQ(fields.lpstrDefExt, nullptr);
  EXPECT_EQ(fields.hwndOwner, nullptr);
}

TEST(FileDialogRequest, ZerosInTextsAndFiltersWithoutPatternsCannotCutTheList) {
  FileChooser::Request request;
  request.title = std::string("A\0B", 3);
  request.filters.push_back({"Nothing", {}});
  request.filters.push_back({std::string("TUN\0format", 10), {"*.TUN", ""}});
  platform::FileDialogRequest dialog(request);
  // A zero within a text would end an entry early, so it becomes a space. "Nothing" has no pattern
  // and is dropped whole, and the empty pattern after *.TUN adds no semicolon: 10 + 1 + 5 + 2 = 18
  // characters.
  EXPECT_EQ(dialog.filter(), std::string("TUN format\0*.TUN\0\0", 18));
  EXPECT_STREQ(dialog.dialog().lpstrTitle, "A B");

  platform::FileDialogRequest none(FileChooser::Request{});
  // Without filters the field is null rather than a pointer to an empty list.
  EXPECT_EQ(none.dialog().lpstrFilter, nullptr);
}

// The runs' own setting comes back afterwards: the suite's other cases run with it.
class NoDialogs : public ::testing::Test {
 protected:
  // Being a member of the fixture, it is set before the body of the case runs and undone after it.
  testing_support::ScopedEnvironment noDialogs_{"ORBEX_NO_DIALOGS", "1"};
};

TEST_F(NoDialogs, AMessageGoesToStandardErrorAndAQuestionIsAnsweredNo) {
  EXPECT_FALSE(platform::dialogsCanBeShown());
  ::testing::internal::CaptureStderr();
  // No is the answer that does no harm here: with nobody to ask, the existing file is not
  // overwritten.
  EXPECT_EQ(platform::MessageDialog::system().present("Orbex", "Overwrite existing file ?",
                                                      platform::MessageDialog::Kind::YesNo),
            platform::MessageDialog::Answer::No);
  EXPECT_EQ(platform::MessageDialog::system().present("Orbex", "Saved.",
                                                      platform::MessageDialog::Kind::Ok),
            platform::MessageDialog::Answer::Ok);
  // The question's line also tells which answer was assumed; a plain notice has nothing to add.
  // Each message ends its own line.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Orbex: Overwrite existing file ? [no dialog available: answered No]\n"
            "Orbex: Saved.\n");
  // A preset text shows that a chooser which cannot be shown returns false and leaves the caller's
  // path alone.
  std::string path = "kept";
  EXPECT_FALSE(platform::FileChooser::system().choose(importRequest(), path));
  EXPECT_EQ(path, "kept");
}

}  // namespace
