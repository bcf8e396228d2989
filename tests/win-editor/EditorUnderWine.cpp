// The editor of the built Windows plug-in in a real window: a host window holds the editor's
// child window, the skin is drawn, a real click on a switch (SendInput from here, or xdotool
// from outside with --external-click) reaches the host as automation inside an edit bracket and
// changes the parameter, and a list menu opens its pop-up list as a window of its own, which a
// click on an entry chooses from and a click outside closes. Run under Wine and Xvfb by
// scripts/windows/editor-under-wine.sh; exit status 0 when every check passed.
//   editor-under-wine.exe ORBEX.DLL [--external-click] [--picture FILE.bmp]
// --picture keeps what the window showed before the click, for a person to look at.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "EditorCheckHost.h"

namespace {

// The main page's skin picture, and the "Osc 1 Freerun" switch on it (layout pixels).
constexpr int kSkinWidth = 724;
constexpr int kSwitchLeft = 57, kSwitchTop = 50, kSwitchSize = 12;
constexpr const char* kSwitchParameter = "Osc 1 Freerun";
// The "Osc 1 Wave 1" list menu, and a place on the page away from every control.
constexpr int kMenuLeft = 72, kMenuTop = 19, kMenuWidth = 54, kMenuHeight = 13;
constexpr const char* kMenuParameter = "Osc 1 Wave 1";
constexpr int kBackgroundX = 10, kBackgroundY = 130;
constexpr const wchar_t* kPopupClass = L"OrbexEditorPopupList";
constexpr const wchar_t* kEditorClass = L"OrbexEditorFrame";
// A drawn skin has many colours; an undrawn window has one or two.
constexpr size_t kFewestSkinColours = 32;
constexpr DWORD kDrawMilliseconds = 1000;
// The 2x skin is drawn on its own, so it differs from the 1x one a little, and a few controls
// changed in between; a stale or blank area differs by far more.
constexpr double kLargestZoomDifference = 10.0;
constexpr DWORD kClickMilliseconds = 15000;

int failures = 0;

void check(bool passed, const std::string& what) {
  std::printf("%s: %s\n", passed ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!passed) ++failures;
}

// The window's pixels as 0x00RRGGBB words, read back through GDI from the window's own DC.
std::vector<uint32_t> windowPixels(HWND window, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  HDC source = GetDC(window);
  HDC copy = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section && bits) {
    HGDIOBJ previous = SelectObject(copy, section);
    BitBlt(copy, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = words[i] & 0xffffffu;
    SelectObject(copy, previous);
    DeleteObject(section);
  }
  DeleteDC(copy);
  ReleaseDC(window, source);
  return pixels;
}

std::vector<uint32_t> part(const std::vector<uint32_t>& pixels, int width, const RECT& area) {
  std::vector<uint32_t> inside;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) inside.push_back(pixels[y * width + x]);
  return inside;
}

// A bottom-up 24-bit BMP of the pixels.
void writeBitmap(const std::string& path, const std::vector<uint32_t>& pixels, int width,
                 int height) {
  const int rowBytes = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4d42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(rowBytes) * height;
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
      row[x * 3] = pixel & 0xff;
      row[x * 3 + 1] = (pixel >> 8) & 0xff;
      row[x * 3 + 2] = (pixel >> 16) & 0xff;
    }
    std::fwrite(row.data(), row.size(), 1, out);
  }
  std::fclose(out);
}

enum class Button { Left = 1, Right = 3 };  // X's button numbers

// How far a picture at twice the size is from one at the size, per channel on average (0..255):
// each 2 x 2 block against its pixel, over the top left `columns` x `rows` of the smaller one.
double meanDifference(const std::vector<uint32_t>& twice, const std::vector<uint32_t>& once,
                      int width, int columns, int rows) {
  double sum = 0.0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      for (int shift = 0; shift < 24; shift += 8) {
        int block = 0;
        for (int k = 0; k < 4; ++k)
          block +=
              (twice[static_cast<size_t>(2 * y + k / 2) * 2 * width + 2 * x + k % 2] >> shift) &
              0xff;
        sum += std::abs(block / 4.0 - ((once[static_cast<size_t>(y) * width + x] >> shift) & 0xff));
      }
    }
  }
  return sum / (3.0 * rows * columns);
}

void clickWithSendInput(POINT where, Button button) {
  SetCursorPos(where.x, where.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  const bool left = button == Button::Left;
  input[0].mi.dwFlags = left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
  input[1].mi.dwFlags = left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  SendInput(1, &input[0], sizeof(INPUT));
  Sleep(50);
  SendInput(1, &input[1], sizeof(INPUT));
}

bool externalClick = false;

// The script runs each "xdotool ..." line through the X server while the host idles; without
// --external-click SendInput does the same here.
void clickAt(POINT where, Button button = Button::Left) {
  if (externalClick) {
    const int number = static_cast<int>(button);
    std::printf("xdotool mousemove %ld %ld sleep 0.2 mousedown %d sleep 0.1 mouseup %d\n", where.x,
                where.y, number, number);
    std::fflush(stdout);
  } else {
    clickWithSendInput(where, button);
  }
}

void pressEscape() {
  if (externalClick) {
    std::printf("xdotool key Escape\n");
    std::fflush(stdout);
    return;
  }
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = VK_ESCAPE;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
}

POINT onScreen(HWND window, int x, int y, double scale) {
  POINT point{static_cast<LONG>(x * scale), static_cast<LONG>(y * scale)};
  ClientToScreen(window, &point);
  return point;
}

bool automatedIndex(const EditorCheckHost& host, VstInt32 index) {
  for (const AutomateCall& call : host.automated())
    if (call.index == index) return true;
  return false;
}

HWND openPopup() {
  HWND popup = FindWindowW(kPopupClass, nullptr);
  return popup && IsWindowVisible(popup) ? popup : nullptr;
}

// Opens the menu's list with a click and, once the list shows, hands its rectangle (screen
// pixels) to `inList`, which gives the list its input. The list's own loop runs meanwhile, so
// that input comes from the host's timer. True when the list was seen.
template <typename InList>
bool openListThen(EditorCheckHost& host, POINT menu, InList inList, Button opening = Button::Left) {
  bool seen = false;
  host.setTick([&] {
    if (seen) return;
    if (HWND popup = openPopup()) {
      seen = true;
      RECT area{};
      GetWindowRect(popup, &area);
      inList(area);
    }
  });
  clickAt(menu, opening);
  host.runUntil(kClickMilliseconds, [&] { return seen && !openPopup(); });
  host.setTick(nullptr);
  host.run(300);
  return seen;
}

// The zoom menu (a right click on the page background, at the editor's present scale): its
// last entry ("200 %") or its first ("100 %"). True when the menu was seen.
bool chooseZoom(EditorCheckHost& host, HWND editor, double scale, bool largest) {
  return openListThen(
      host, onScreen(editor, kBackgroundX, kBackgroundY, scale),
      [&](const RECT& list) {
        clickAt(POINT{(list.left + list.right) / 2, largest ? list.bottom - 4 : list.top + 4});
      },
      Button::Right);
}

std::wstring wide(const char* text) {
  std::wstring result;
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 1) return result;
  result.resize(static_cast<size_t>(length - 1));
  MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: editor-under-wine.exe ORBEX.DLL [--external-click] [--picture FILE]\n");
    return 2;
  }
  std::string picturePath;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--external-click") externalClick = true;
    if (option == "--picture" && i + 1 < argc) picturePath = argv[++i];
  }
  EditorCheckHost host;
  std::string error;
  if (!host.load(wide(argv[1]), error) || !host.openEditor(error)) {
    check(false, error);
    return 1;
  }
  const VstInt32 freerun = host.findParameter(kSwitchParameter);
  check(freerun >= 0, std::string("the parameter \"") + kSwitchParameter + "\" exists");
  if (freerun < 0) return 1;
  host.setParameter(freerun, 0.0f);
  host.run(kDrawMilliseconds);

  HWND editor = host.editorWindow();
  RECT client{};
  GetClientRect(editor, &client);
  // The zoom is remembered: a run cut off at 200 % leaves it there for the next one.
  if (client.right != kSkinWidth) {
    chooseZoom(host, editor, static_cast<double>(client.right) / kSkinWidth, false);
    GetClientRect(editor, &client);
  }
  const int width = client.right, height = client.bottom;
  check(width == host.editorWidth() && height == host.editorHeight(),
        "the editor's window has the size of its rectangle (" + std::to_string(width) + " x " +
            std::to_string(height) + ")");
  const double scale = static_cast<double>(width) / kSkinWidth;
  const RECT switchArea{static_cast<LONG>(kSwitchLeft * scale),
                        static_cast<LONG>(kSwitchTop * scale),
                        static_cast<LONG>((kSwitchLeft + kSwitchSize) * scale),
                        static_cast<LONG>((kSwitchTop + kSwitchSize) * scale)};

  const std::vector<uint32_t> before = windowPixels(editor, width, height);
  if (!picturePath.empty()) writeBitmap(picturePath, before, width, height);
  const std::set<uint32_t> colours(before.begin(), before.end());
  check(colours.size() >= kFewestSkinColours,
        "the skin is drawn (" + std::to_string(colours.size()) + " colours in the window)");

  host.clearRecords();
  clickAt(onScreen(editor, kSwitchLeft + kSwitchSize / 2, kSwitchTop + kSwitchSize / 2, scale));
  const bool automated =
      host.runUntil(kClickMilliseconds, [&] { return automatedIndex(host, freerun); });
  host.run(300);  // the release, and the redraw of the switch
  check(automated,
        "the click reached the host as automation of \"" + std::string(kSwitchParameter) + "\"");
  float value = -1.0f;
  for (const AutomateCall& call : host.automated())
    if (call.index == freerun) value = call.value;
  check(value == 1.0f, "the automated value is 1 (" + std::to_string(value) + ")");
  check(host.parameter(freerun) == 1.0f, "getParameter reads the new value");
  check(host.beginEdits() >= 1 && host.endEdits() == host.beginEdits(),
        "the change came inside an edit bracket (" + std::to_string(host.beginEdits()) +
            " begin, " + std::to_string(host.endEdits()) + " end)");
  const std::vector<uint32_t> after = windowPixels(editor, width, height);
  check(part(after, width, switchArea) != part(before, width, switchArea),
        "the switch is drawn in its new state");

  // The list menu: a click on its first entry chooses it.
  const VstInt32 wave = host.findParameter(kMenuParameter);
  check(wave >= 0, std::string("the parameter \"") + kMenuParameter + "\" exists");
  if (wave < 0) return 1;
  host.setParameter(wave, 0.5f);
  host.run(300);
  const float waveBefore = host.parameter(wave);
  const POINT menu =
      onScreen(editor, kMenuLeft + kMenuWidth / 2, kMenuTop + kMenuHeight / 2, scale);
  host.clearRecords();
  const bool listSeen = openListThen(host, menu, [&](const RECT& list) {
    clickAt(
        POINT{list.left + static_cast<LONG>(20 * scale), list.top + static_cast<LONG>(5 * scale)});
  });
  check(listSeen, "the menu's pop-up list opens as a window of its own");
  check(!openPopup(), "a click on an entry closes the list");
  check(automatedIndex(host, wave) && host.parameter(wave) < waveBefore,
        "the first entry is chosen (" + std::to_string(waveBefore) + " -> " +
            std::to_string(host.parameter(wave)) + ")");

  // A click outside the list closes it, so does Escape, and neither changes anything.
  const float waveChosen = host.parameter(wave);
  host.clearRecords();
  const POINT outside = onScreen(editor, kBackgroundX, kBackgroundY, scale);
  check(openListThen(host, menu, [&](const RECT&) { clickAt(outside); }) && !openPopup(),
        "a click outside the list closes it");
  check(openListThen(host, menu, [](const RECT&) { pressEscape(); }) && !openPopup(),
        "Escape closes the list");
  check(!automatedIndex(host, wave) && host.parameter(wave) == waveChosen,
        "closing the list without a choice changes nothing");

  // The zoom menu (a right click on the page) at "200 %", its last entry: the editor asks the
  // host for twice its size and draws the 2x skin; the switch works at its doubled place. Then
  // back to "100 %", its first entry, which the next opening remembers.
  const bool zoomMenuSeen = chooseZoom(host, editor, scale, true);
  GetClientRect(editor, &client);
  check(zoomMenuSeen && client.right == 2 * width && client.bottom == 2 * height,
        "at 200 % the editor's window is twice as large (" + std::to_string(client.right) + " x " +
            std::to_string(client.bottom) + ")");
  const std::vector<uint32_t> zoomed = windowPixels(editor, client.right, client.bottom);
  // The top left quarter: the part of the doubled window that held the picture before.
  const double difference = zoomMenuSeen && client.right == 2 * width
                                ? meanDifference(zoomed, before, width, width / 2, height / 2)
                                : 255.0;
  check(difference < kLargestZoomDifference, "the skin is drawn at 200 %, all of it (" +
                                                 std::to_string(difference) +
                                                 " from the 100 % picture per channel)");
  host.clearRecords();
  clickAt(onScreen(editor, kSwitchLeft + kSwitchSize / 2, kSwitchTop + kSwitchSize / 2, 2 * scale));
  host.runUntil(kClickMilliseconds, [&] { return automatedIndex(host, freerun); });
  host.run(300);
  check(host.parameter(freerun) == 0.0f, "at 200 % a click on the switch toggles it back");
  chooseZoom(host, editor, 2 * scale, false);
  GetClientRect(editor, &client);
  check(client.right == width && client.bottom == height, "back at 100 %");

  host.closeEditor();
  check(!IsWindow(editor), "closing the editor destroys its window");
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  check(!GetClassInfoExW(host.library(), kEditorClass, &windowClass) &&
            !GetClassInfoExW(host.library(), kPopupClass, &windowClass),
        "closing the editor unregisters its window classes");

  // GDI+ was shut down with the last window; a second opening starts it again and draws.
  if (!host.openEditor(error)) {
    check(false, "opening the editor again: " + error);
    return 1;
  }
  host.run(kDrawMilliseconds);
  const std::vector<uint32_t> again = windowPixels(host.editorWindow(), width, height);
  check(std::set<uint32_t>(again.begin(), again.end()).size() >= kFewestSkinColours,
        "the editor opened again draws its skin");
  host.closeEditor();
  std::printf("%s\n", failures == 0 ? "editor under Wine: every check passed"
                                    : "editor under Wine: some checks FAILED");
  return failures == 0 ? 0 : 1;
}
