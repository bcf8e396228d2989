// Opening and closing the editor in a real window again and again leaves nothing behind on the
// X server or in memory, and an editor without a display or with a bad parent window is an
// editor that shows nothing, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

// After GoogleTest, whose names Xlib's macros would replace; Xlib before the X-Resource header,
// which uses its types.
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <cstdlib>
#include <fstream>

#include "support/ScratchConfig.h"
#include "x11/EditorWindowHost.h"
#include "x11/X11TestEnvironment.h"

namespace {

constexpr int kCycles = 100;
constexpr int kWarmUpCycles = 10;  // font and picture caches fill during the first opens
constexpr long kMemoryGrowthLimitBytes = 4L << 20;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct ServerResources {
  int clients = 0;
  unsigned long pixmapBytes = 0;
};

ServerResources serverResources(Display* display) {
  ServerResources resources;
  XResClient* clients = nullptr;
  if (!XResQueryClients(display, &resources.clients, &clients)) return resources;
  for (int k = 0; k < resources.clients; ++k) {
    unsigned long bytes = 0;
    if (XResQueryClientPixmapBytes(display, clients[k].resource_base, &bytes))
      resources.pixmapBytes += bytes;
  }
  XFree(clients);
  return resources;
}

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

void openIdleClose(x11test::EditorWindowHost& host) {
  ASSERT_TRUE(host.openEditor());
  host.plugin().editIdle();
  host.plugin().editIdle();
  host.closeEditor();
}

TEST(EditorLifecycle, OpenCloseCyclesLeaveNoWindowClientPixmapOrGrowingMemory) {
  X11TEST_REQUIRE_DISPLAY();
  int hasEvents = 0, hasErrors = 0;
  testsupport::ScratchConfig config;
  x11test::EditorWindowHost host;
  std::string error;
  ASSERT_TRUE(host.start(error)) << error;
  ASSERT_TRUE(XResQueryExtension(host.display(), &hasEvents, &hasErrors))
      << "the private server has no X-Resource extension";

  for (int k = 0; k < kWarmUpCycles; ++k) openIdleClose(host);
  const ServerResources before = serverResources(host.display());
  const long memoryBefore = residentBytes();
  for (int k = 0; k < kCycles; ++k) {
    openIdleClose(host);
    if (HasFatalFailure()) return;
  }
  const ServerResources after = serverResources(host.display());
  EXPECT_EQ(host.childWindowCount(), 0);
  EXPECT_EQ(after.clients, before.clients);
  EXPECT_EQ(after.pixmapBytes, before.pixmapBytes);
  // AddressSanitizer holds freed memory back, so there the leak check at exit stands in.
  if (!kAddressSanitizer) {
    EXPECT_LT(residentBytes() - memoryBefore, kMemoryGrowthLimitBytes);
  }
}

// Its picture is kept on the client side: the server holds its window and nothing more.
TEST(EditorLifecycle, WhileOpenTheEditorIsOneMoreClientHoldingNoPixmap) {
  X11TEST_REQUIRE_DISPLAY();
  testsupport::ScratchConfig config;
  x11test::EditorWindowHost host;
  std::string error;
  ASSERT_TRUE(host.start(error)) << error;
  const ServerResources closed = serverResources(host.display());
  ASSERT_TRUE(host.openEditor());
  host.idle(2);
  const ServerResources open = serverResources(host.display());
  EXPECT_EQ(open.clients, closed.clients + 1);
  EXPECT_EQ(open.pixmapBytes, closed.pixmapBytes);
  host.closeEditor();
}

// A scoped DISPLAY value.
class DisplayOverride {
 public:
  explicit DisplayOverride(const char* display) : previous_(std::getenv("DISPLAY")) {
    setenv("DISPLAY", display, 1);
  }
  ~DisplayOverride() { setenv("DISPLAY", previous_.c_str(), 1); }

 private:
  std::string previous_;
};

TEST(EditorLifecycle, WithoutADisplayWithABadOrVanishedParentTheEditorShowsNothingAndLivesOn) {
  X11TEST_REQUIRE_DISPLAY();
  testsupport::ScratchConfig config;
  x11test::EditorWindowHost host;
  std::string error;
  ASSERT_TRUE(host.start(error)) << error;
  struct Case {
    const char* what;
    const char* display;  // null: the private server
    uintptr_t parent;     // 0: the host's window
  };
  const Case cases[] = {
      {"no X server on the display", ":4242", 0},
      {"a parent id that is no window", nullptr, 0x7ffff1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<DisplayOverride> display;
    if (c.display) display = std::make_unique<DisplayOverride>(c.display);
    const uintptr_t parent = c.parent ? c.parent : host.window();
    host.plugin().editOpen(reinterpret_cast<void*>(parent));
    host.idle(3);
    host.plugin().editClose();
    EXPECT_EQ(host.childWindowCount(), 0);
    host.plugin().setParameter(0, 0.25f);
    EXPECT_NEAR(host.plugin().getParameter(0), 0.25f, 0.05f);
  }
  // The host destroys its window while the editor is open, then closes the editor: the
  // requests on the vanished windows fail on the editor's own connection, not the host.
  for (const bool idleBeforeClose : {false, true}) {
    SCOPED_TRACE(idleBeforeClose ? "idle calls before the close" : "closed at once");
    ASSERT_TRUE(host.openEditor());
    host.idle(2);
    host.replaceWindow();
    host.plugin().setParameter(0, 0.75f);
    if (idleBeforeClose) host.idle(2);
    host.closeEditor();
    EXPECT_NEAR(host.plugin().getParameter(0), 0.75f, 0.05f);
  }

  // And a good open afterwards still works.
  ASSERT_TRUE(host.openEditor());
  host.idle(2);
  EXPECT_EQ(host.childWindowCount(), 1);
  host.closeEditor();
}

}  // namespace
