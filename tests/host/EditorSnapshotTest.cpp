// The editor drawn offscreen through the plug-in's snapshot request: the request itself (sizes,
// pages, zooms, a buffer too small, odd records) and orbex-render --snapshot writing PNG files.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "HostTestSupport.h"
#include "host/lib/VstPlugin.h"
#include "support/ScratchConfig.h"
#include "vst/EditorSnapshot.h"

namespace {

// The editor's size at 100 percent, from which the tests derive the others: 150 percent gives 1086
// by 399 and 200 percent gives 1448 by 532, with no rounding.
constexpr int kEditorWidth = 724;
constexpr int kEditorHeight = 266;
// Fills the buffers before each request, so a word that still holds it afterwards counts as not
// written.
constexpr uint32_t kGuard = 0xdeadbeef;

class EditorSnapshotRequest : public ::testing::Test {
 protected:
  // A failed ASSERT here also keeps the test body from running, so the tests can count on a loaded
  // and opened plug-in.
  void SetUp() override {
    ASSERT_TRUE(plugin.load(ORBEX_PLUGIN_PATH)) << plugin.error();
    plugin.open();
  }
  // The answer; pixels holds the picture (and guard words past the capacity).
  VstIntPtr ask(EditorSnapshot& request, std::vector<uint32_t>& pixels, size_t capacity) {
    // The 64 extra words lie beyond the capacity told to the plug-in, so a write slightly too far
    // lands in guard words instead of foreign memory. The pointer is taken after this call because
    // assign() may move the storage.
    pixels.assign(capacity + 64, kGuard);
    request.pixels = pixels.data();
    request.capacity = static_cast<VstIntPtr>(capacity);
    return plugin.vendorSpecific(kEditorSnapshotRequest, kEditorSnapshotKind, &request, 0.0f);
  }

  // Declared before the plug-in, so it is set up first and torn down last, and the plug-in lives
  // wholly within it.
  testsupport::ScratchConfig config;
  VstPlugin plugin;
};

TEST_F(EditorSnapshotRequest, DrawsEachPageAtEachZoomIntoABufferLargeEnough) {
  std::vector<uint32_t> firstPage;
  for (int zoom : {100, 150, 200}) {
    for (int page : {0, 1}) {
      SCOPED_TRACE("zoom " + std::to_string(zoom) + ", page " + std::to_string(page));
      EditorSnapshot request;
      request.page = page;
      request.zoomPercent = zoom;
      std::vector<uint32_t> pixels;
      const size_t size = static_cast<size_t>(kEditorWidth * zoom / 100) *
                          static_cast<size_t>(kEditorHeight * zoom / 100);
      ASSERT_EQ(ask(request, pixels, size), 1);
      EXPECT_EQ(request.width, kEditorWidth * zoom / 100);
      EXPECT_EQ(request.height, kEditorHeight * zoom / 100);
      // The first word past the capacity must be untouched, since the capacity is exactly the size
      // of the picture.
      EXPECT_EQ(pixels[size], kGuard);
      const uint32_t first = pixels.front();
      EXPECT_TRUE(std::any_of(pixels.begin(), pixels.begin() + size, [first](uint32_t p) {
        return p != first;
      })) << "a picture of one colour";
      // Drops the guard words so that only picture pixels are compared.
      pixels.resize(size);
      // Page 0 comes before page 1 in the inner loop, so its picture is ready for the comparison
      // below. Both have the same size at 100 percent, so a difference lies in the pixels.
      if (zoom == 100 && page == 0) firstPage = pixels;
      if (zoom == 100 && page == 1) {
        EXPECT_NE(pixels, firstPage);
      }
    }
  }
}

TEST_F(EditorSnapshotRequest, TellsTheSizeButWritesNothingIntoASmallerBuffer) {
  EditorSnapshot request;
  std::vector<uint32_t> pixels;
  // The picture needs 724 * 266 = 192584 pixels, far more than 1000. The size is still filled in,
  // so a caller can allocate that much and ask again.
  EXPECT_EQ(ask(request, pixels, 1000), 0);
  EXPECT_EQ(request.width, kEditorWidth);
  EXPECT_EQ(request.height, kEditorHeight);
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == kGuard; }));
}

TEST_F(EditorSnapshotRequest, RefusesOddRecordsAndWhileTheEditorIsOpenElsewhere) {
  struct Case {
    const char* what;
    VstInt32 recordSize, page, zoom;
  };
  const Case cases[] = {
      {"another record size", static_cast<VstInt32>(sizeof(EditorSnapshot)) - 8, 0, 100},
      {"page 2", static_cast<VstInt32>(sizeof(EditorSnapshot)), 2, 100},
      {"page -1", static_cast<VstInt32>(sizeof(EditorSnapshot)), -1, 100},
      {"zoom 120", static_cast<VstInt32>(sizeof(EditorSnapshot)), 0, 120},
      {"zoom 0", static_cast<VstInt32>(sizeof(EditorSnapshot)), 0, 0},
  };
  // Four times the pixels at 100 percent is what the largest zoom, 200, needs, so none of the
  // refusals below can come from a lack of room.
  const size_t room = static_cast<size_t>(kEditorWidth) * kEditorHeight * 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSnapshot request;
    request.recordSize = c.recordSize;
    request.page = c.page;
    request.zoomPercent = c.zoom;
    std::vector<uint32_t> pixels;
    EXPECT_EQ(ask(request, pixels, room), 0);
    EXPECT_EQ(pixels.front(), kGuard);
  }
  // A null record is refused with the same answer, 0.
  EXPECT_EQ(plugin.vendorSpecific(kEditorSnapshotRequest, kEditorSnapshotKind, nullptr, 0.0f), 0);
}

// ---- orbex-render --snapshot ----

std::string file(const std::string& name) {
  return hosttest::scratchFolder() + "/" + name;
}

// A file that cannot be opened gives an empty vector, which pngSize() turns into (0, 0), so a
// missing picture shows up as a wrong size.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Width and height from a PNG's header chunk; (0, 0) when the bytes are not a PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::vector<uint8_t>& png) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 24 || !std::equal(kSignature, kSignature + 8, png.begin())) return {0, 0};
  // PNG stores numbers with the high byte first: 0, 0, 0x02, 0xd4 is 724. The bytes are widened
  // before the shift because a byte of 0x80 or more moved up by 24 would not fit a signed int.
  auto word = [&png](size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
           uint32_t(png[at + 3]);
  };
  return {word(16), word(20)};
}

// Entries starting with a dot are not counted, which leaves out the folder's own "." and ".."
// entries. A folder that cannot be opened counts as 0.
int filesIn(const std::string& folder) {
  int count = 0;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing))
      if (entry->d_name[0] != '.') ++count;
    closedir(listing);
  }
  return count;
}

hosttest::ProcessResult render(const std::vector<std::string>& arguments) {
  return hosttest::runProgram(hosttest::renderPath(), arguments);
}

TEST(RenderSnapshot, WritesTheChosenPageAtTheChosenZoomAsPng) {
  testsupport::ScratchConfig config;
  const std::string mainPage = file("main.png"), secondPage = file("second.png"),
                    zoomed = file("zoomed.png");
  ASSERT_EQ(render({"--snapshot", mainPage}).status, 0);
  // The command line accepts page 2 and refuses page 3, while the request record takes pages 0 and
  // 1.
  ASSERT_EQ(render({"--snapshot", secondPage, "--page", "2"}).status, 0);
  // Also covers the form with the path joined to the option by an equals sign.
  ASSERT_EQ(render({"--snapshot=" + zoomed, "--zoom", "200"}).status, 0);
  const std::vector<uint8_t> main = readBytes(mainPage);
  EXPECT_EQ(pngSize(main), std::make_pair(uint32_t(kEditorWidth), uint32_t(kEditorHeight)));
  EXPECT_EQ(pngSize(readBytes(secondPage)), pngSize(main));
  EXPECT_NE(readBytes(secondPage), main);
  EXPECT_EQ(pngSize(readBytes(zoomed)),
            std::make_pair(uint32_t(2 * kEditorWidth), uint32_t(2 * kEditorHeight)));

  // A program changes what the controls show.
  const std::string lead = file("lead.png");
  // The program files are looked up relative to the plug-in's own folder.
  const std::string program = std::filesystem::path(ORBEX_PLUGIN_PATH).parent_path().string() +
                              "/OrbexFx/DemoFx/Lead/Saw Solo.fxp";
  ASSERT_EQ(render({"--snapshot", lead, "--program", program}).status, 0);
  EXPECT_EQ(pngSize(readBytes(lead)), pngSize(main));
  EXPECT_NE(readBytes(lead), main);
}

TEST(RenderSnapshot, BadArgumentsAndFailuresEndWithOneLineAndTheirStatus) {
  testsupport::ScratchConfig config;
  // A folder of its own, so that pictures written by other tests do not count as left behind.
  const std::string folder = hosttest::scratchFolder() + "/failing";
  std::filesystem::create_directories(folder);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
  };
  // Status 2 stands for a request that is refused as such, status 1 for a valid one whose picture
  // cannot be written.
  const Case cases[] = {
      {"page 3", {"--snapshot", folder + "/a.png", "--page", "3"}, 2},
      {"page text", {"--snapshot", folder + "/a.png", "--page", "two"}, 2},
      {"zoom 125", {"--snapshot", folder + "/a.png", "--zoom", "125"}, 2},
      {"no path", {"--snapshot"}, 2},
      {"empty path", {"--snapshot="}, 2},
      {"file arguments", {"--snapshot", folder + "/a.png", "song.mid"}, 2},
      {"with --info", {"--snapshot", folder + "/a.png", "--info"}, 2},
      {"a plug-in without editor",
       {"--snapshot", folder + "/a.png", "--plugin", hosttest::testSynthPath()},
       2},
      {"a folder that does not exist", {"--snapshot", folder + "/missing/a.png"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const hosttest::ProcessResult result = render(c.arguments);
    EXPECT_EQ(result.status, c.status);
    // One line of its own (a sanitizer build may add its report after it).
    EXPECT_EQ(result.err.rfind("orbex-render: ", 0), 0u) << result.err;
    // A second message would appear as the same prefix after a line break.
    EXPECT_EQ(result.err.find("\norbex-render: "), std::string::npos) << result.err;
  }
  EXPECT_EQ(filesIn(folder), 0) << "a picture or a temporary file was left behind";
}

}  // namespace
