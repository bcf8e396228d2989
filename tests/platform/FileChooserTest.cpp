#include <gtest/gtest.h>

#include "platform/FakeDialogTool.h"
#include "platform/FileChooser.h"

namespace {

using platform::FileChooser;
using testing_support::FakeDialogTool;
using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;

// The folder has a space and no closing slash, and the pattern is in upper case alone, so the
// expected arguments reveal what is added on the way: the slash and a lower-case twin of the
// pattern.
FileChooser::Request fxpRequest(FileChooser::Mode mode) {
  FileChooser::Request request;
  request.mode = mode;
  request.title = "Export Orbex Sound Program";
  request.filters = {{"VSTi Standard FXP format", {"*.FXP"}}};
  request.initialFolder = "/home/ann/My Presets";
  request.defaultExtension = "FXP";
  return request;
}

TEST(FileChooser, ZenitySaveDialogGetsTitleFolderAndBothCasesOfThePattern) {
  FakeDialogTool zenity("zenity", 0, "/home/ann/My Presets/Lead.fxp\n");
  std::string path;
  ASSERT_TRUE(FileChooser::show(fxpRequest(FileChooser::Mode::Save), path));
  // The script prints the path with a line end, as the real tools do; it must be gone from the
  // result.
  EXPECT_EQ(path, "/home/ann/My Presets/Lead.fxp");
  EXPECT_EQ(zenity.arguments(),
            (std::vector<std::string>{"--file-selection", "--title=Export Orbex Sound Program",
                                      "--save", "--filename=/home/ann/My Presets/",
                                      "--file-filter=VSTi Standard FXP format | *.FXP *.fxp"}));
}

TEST(FileChooser, ZenityOpenDialogWithoutFolderAndWithSeveralPatterns) {
  FakeDialogTool zenity("zenity", 0, "/tmp/x.tun\n");
  // The mode keeps its default, and the expected arguments hold no --save.
  FileChooser::Request request;
  request.title = "Load Microtuning Definition";
  // A bar separates name and patterns in a zenity filter, so the one in the name must become a
  // slash. Case variants already listed are not repeated: *.TUN and *.tun add nothing, while *.Scl
  // gains *.scl and *.SCL.
  request.filters = {{"TUN | format", {"*.TUN", "*.tun", "*.Scl"}}};
  std::string path;
  ASSERT_TRUE(FileChooser::show(request, path));
  EXPECT_EQ(path, "/tmp/x.tun");
  EXPECT_EQ(zenity.arguments(), (std::vector<std::string>{
                                    "--file-selection", "--title=Load Microtuning Definition",
                                    "--file-filter=TUN / format | *.TUN *.tun *.Scl *.scl *.SCL"}));
}

TEST(FileChooser, KdialogGetsStartFolderAndFilterWhenZenityIsMissing) {
  FakeDialogTool kdialog("kdialog", 0, "/home/ann/a.FXP\n");
  FileChooser::Request request = fxpRequest(FileChooser::Mode::Open);
  // The window id is passed in decimal, here 44040197.
  request.ownerWindow = 0x2a00005;
  std::string path;
  ASSERT_TRUE(FileChooser::show(request, path));
  EXPECT_EQ(path, "/home/ann/a.FXP");
  EXPECT_EQ(
      kdialog.arguments(),
      (std::vector<std::string>{"--title", "Export Orbex Sound Program", "--attach",
                                std::to_string(0x2a00005), "--getopenfilename",
                                "/home/ann/My Presets/", "*.FXP *.fxp|VSTi Standard FXP format"}));
}

TEST(FileChooser, ANameWithoutExtensionGetsTheDefaultOne) {
  struct Case {
    const char* chosen;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"/home/ann/Lead\n", "FXP", "/home/ann/Lead.FXP"},
      {"/home/ann/Lead.fxp\n", "FXP", "/home/ann/Lead.fxp"},
      {"/home/a.b/Lead\n", "FXP", "/home/a.b/Lead.FXP"},  // a dot in a folder does not count
      {"/home/ann/Lead\n", "*", "/home/ann/Lead"},        // "*.*" gives no extension
      {"/home/ann/Lead\n", "", "/home/ann/Lead"},
  };
  for (const Case& c : cases) {
    FakeDialogTool zenity("zenity", 0, c.chosen);
    FileChooser::Request request = fxpRequest(FileChooser::Mode::Save);
    request.defaultExtension = c.extension;
    std::string path;
    ASSERT_TRUE(FileChooser::show(request, path)) << c.chosen;
    EXPECT_EQ(path, c.expected);
  }
}

TEST(FileChooser, CancelOrNoToolOrNoDisplayChoosesNothing) {
  std::string path = "unchanged";
  {
    FakeDialogTool zenity("zenity", 1);  // cancelled
    EXPECT_FALSE(FileChooser::show(fxpRequest(FileChooser::Mode::Open), path));
    EXPECT_TRUE(zenity.wasRun());
  }
  {
    FakeDialogTool zenity("zenity", 0, "/home/ann/x.fxp\n");
    // Declared after the tool, so it wins over the DISPLAY the tool set and is undone first. The
    // tool has already removed WAYLAND_DISPLAY, so no display is left.
    ScopedEnvironment display("DISPLAY", std::nullopt);
    EXPECT_FALSE(FileChooser::show(fxpRequest(FileChooser::Mode::Open), path));
    EXPECT_FALSE(zenity.wasRun());
  }
  ScratchFolder emptyBin;
  ScopedEnvironment noTools("PATH", emptyBin.path());
  ScopedEnvironment display("DISPLAY", std::string(":0"));
  EXPECT_FALSE(FileChooser::show(fxpRequest(FileChooser::Mode::Save), path));
  // One check covers the three failed calls: path is written on success only.
  EXPECT_EQ(path, "unchanged");
}

// Answers without starting a process. An empty answer plays the part of a cancelled dialog.
struct ScriptedDialogs : FileChooser {
  std::vector<Request> requests;
  std::string answer;
  bool choose(const Request& request, std::string& path) override {
    requests.push_back(request);
    if (answer.empty()) return false;
    path = answer;
    return true;
  }
};

TEST(FileChooser, ATestImplementationSeesTheRequestAndGetsTheDefaultExtensionRule) {
  ScriptedDialogs scripted;
  scripted.answer = "/work/song";
  // Declared after scripted, so the override ends before the object it was given is destroyed.
  FileChooser::ScopedOverride use(scripted);
  std::string path;
  ASSERT_TRUE(FileChooser::show(fxpRequest(FileChooser::Mode::Save), path));
  EXPECT_EQ(path, "/work/song.FXP");
  ASSERT_EQ(scripted.requests.size(), 1u);
  EXPECT_EQ(scripted.requests[0].mode, FileChooser::Mode::Save);
  EXPECT_EQ(scripted.requests[0].initialFolder, "/home/ann/My Presets");
  scripted.answer.clear();
  EXPECT_FALSE(FileChooser::show(fxpRequest(FileChooser::Mode::Open), path));
}

}  // namespace
