/*
 * Translates a Windows key message into a VstKeyCode in two attempts. The key is first looked up
 * as a virtual key, by range arithmetic or in the table; if that finds nothing, the keyboard
 * layout is asked which character it types. The modifier bits are added in either case, from the
 * key state that belongs to the message being handled.
 */
#include "gui/win32/Win32KeyMap.h"

namespace {

struct VirtualKeyRow {
  WPARAM windowsKey;
  unsigned char key;
};

// Keys whose codes map one to one; Enter, the keypad digits and F1 to F12 are handled in
// virtualKeyOf() instead.
constexpr VirtualKeyRow kVirtualKeys[] = {
    {VK_BACK, VKEY_BACK},
    {VK_TAB, VKEY_TAB},
    {VK_CLEAR, VKEY_CLEAR},
    {VK_PAUSE, VKEY_PAUSE},
    {VK_ESCAPE, VKEY_ESCAPE},
    {VK_SPACE, VKEY_SPACE},
    {VK_NEXT, VKEY_PAGEDOWN},
    {VK_END, VKEY_END},
    {VK_HOME, VKEY_HOME},
    {VK_LEFT, VKEY_LEFT},
    {VK_UP, VKEY_UP},
    {VK_RIGHT, VKEY_RIGHT},
    {VK_DOWN, VKEY_DOWN},
    {VK_PRIOR, VKEY_PAGEUP},
    {VK_SELECT, VKEY_SELECT},
    {VK_PRINT, VKEY_PRINT},
    {VK_SNAPSHOT, VKEY_SNAPSHOT},
    {VK_INSERT, VKEY_INSERT},
    {VK_DELETE, VKEY_DELETE},
    {VK_HELP, VKEY_HELP},
    {VK_MULTIPLY, VKEY_MULTIPLY},
    {VK_ADD, VKEY_ADD},
    {VK_SEPARATOR, VKEY_SEPARATOR},
    {VK_SUBTRACT, VKEY_SUBTRACT},
    {VK_DECIMAL, VKEY_DECIMAL},
    {VK_DIVIDE, VKEY_DIVIDE},
    {VK_NUMLOCK, VKEY_NUMLOCK},
    {VK_SCROLL, VKEY_SCROLL},
    {VK_SHIFT, VKEY_SHIFT},
    {VK_CONTROL, VKEY_CONTROL},
    {VK_MENU, VKEY_ALT},
};

// Bit 24 of a key message: the key is of the extended set (the keypad's Enter among them).
constexpr LPARAM kExtendedKey = 1 << 24;

// Returns 0 for a key without a virtual code. The ranges rely on both sets of codes running
// consecutively: VK_F3 is VK_F1 + 2, so it gives VKEY_F1 + 2.
unsigned char virtualKeyOf(WPARAM windowsKey, LPARAM flags) {
  if (windowsKey == VK_RETURN) return (flags & kExtendedKey) ? VKEY_ENTER : VKEY_RETURN;
  if (windowsKey >= VK_NUMPAD0 && windowsKey <= VK_NUMPAD9)
    return static_cast<unsigned char>(VKEY_NUMPAD0 + (windowsKey - VK_NUMPAD0));
  if (windowsKey >= VK_F1 && windowsKey <= VK_F12)
    return static_cast<unsigned char>(VKEY_F1 + (windowsKey - VK_F1));
  for (const VirtualKeyRow& row : kVirtualKeys)
    if (row.windowsKey == windowsKey) return row.key;
  return 0;
}

// The high bit means down; the low bit is the toggle state and is masked out.
bool held(int windowsKey) {
  return (GetKeyState(windowsKey) & 0x8000) != 0;
}

// The character the key types with the current Shift and Caps Lock, Control left out (it would
// turn letters into control codes).
int typedCharacter(WPARAM windowsKey, LPARAM flags) {
  BYTE keyboard[256] = {};
  if (!GetKeyboardState(keyboard)) return 0;
  keyboard[VK_CONTROL] = keyboard[VK_LCONTROL] = keyboard[VK_RCONTROL] = 0;
  wchar_t typed[4] = {};
  // Bits 16 to 23 of the message flags hold the scan code.
  const UINT scanCode = static_cast<UINT>((flags >> 16) & 0xff);
  // A dead key gives a negative count and a key that types nothing gives 0; both end as 0, as does
  // a character outside printable ASCII such as é (0xe9).
  const int count = ToUnicode(static_cast<UINT>(windowsKey), scanCode, keyboard, typed, 4, 0);
  return count == 1 && typed[0] >= 0x20 && typed[0] < 0x7f ? typed[0] : 0;
}

}  // namespace

// Shift+A gives virt 0, character 'A' and MODIFIER_SHIFT. Space is in the table, so it arrives as
// a virtual key with character left at 0.
VstKeyCode vstKeyFromWindows(WPARAM windowsKey, LPARAM flags) {
  VstKeyCode key{};
  key.virt = virtualKeyOf(windowsKey, flags);
  if (key.virt == 0) key.character = typedCharacter(windowsKey, flags);
  if (held(VK_SHIFT)) key.modifier |= MODIFIER_SHIFT;
  if (held(VK_MENU)) key.modifier |= MODIFIER_ALTERNATE;
  if (held(VK_CONTROL)) key.modifier |= MODIFIER_CONTROL;
  return key;
}
