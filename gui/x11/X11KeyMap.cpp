/*
 * Turns an X key event into a VstKeyCode. Xlib resolves the event to a keysym, virtualKeyOf looks
 * for its virtual key, and a keysym without one is taken as a character if it is printable ASCII.
 * Keys that fit neither leave both fields zero, with the modifier bits still set.
 */
#include "gui/x11/X11KeyMap.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

struct VirtualKeyRow {
  KeySym symbol;
  unsigned char key;
};

constexpr VirtualKeyRow kVirtualKeys[] = {
    {XK_BackSpace, VKEY_BACK},
    {XK_Tab, VKEY_TAB},
    {XK_Clear, VKEY_CLEAR},
    {XK_Return, VKEY_RETURN},
    {XK_Pause, VKEY_PAUSE},
    {XK_Escape, VKEY_ESCAPE},
    {XK_space, VKEY_SPACE},
    {XK_Next, VKEY_PAGEDOWN},
    {XK_End, VKEY_END},
    {XK_Home, VKEY_HOME},
    {XK_Left, VKEY_LEFT},
    {XK_Up, VKEY_UP},
    {XK_Right, VKEY_RIGHT},
    {XK_Down, VKEY_DOWN},
    {XK_Prior, VKEY_PAGEUP},
    {XK_Select, VKEY_SELECT},
    {XK_Print, VKEY_PRINT},
    {XK_KP_Enter, VKEY_ENTER},
    {XK_Insert, VKEY_INSERT},
    {XK_Delete, VKEY_DELETE},
    {XK_Help, VKEY_HELP},
    {XK_KP_Multiply, VKEY_MULTIPLY},
    {XK_KP_Add, VKEY_ADD},
    {XK_KP_Separator, VKEY_SEPARATOR},
    {XK_KP_Subtract, VKEY_SUBTRACT},
    {XK_KP_Decimal, VKEY_DECIMAL},
    {XK_KP_Divide, VKEY_DIVIDE},
    {XK_Num_Lock, VKEY_NUMLOCK},
    {XK_Scroll_Lock, VKEY_SCROLL},
    {XK_Shift_L, VKEY_SHIFT},
    {XK_Shift_R, VKEY_SHIFT},
    {XK_Control_L, VKEY_CONTROL},
    {XK_Control_R, VKEY_CONTROL},
    {XK_Alt_L, VKEY_ALT},
    {XK_Alt_R, VKEY_ALT},
    {XK_KP_Equal, VKEY_EQUALS},
};

// The keypad digits and F1 to F12 are consecutive keysyms, so an offset maps them: XK_KP_7 gives
// VKEY_NUMPAD0 + 7 and XK_F5 gives VKEY_F1 + 4. Other keysyms are looked up in the table; 0 means
// no virtual key.
unsigned char virtualKeyOf(KeySym symbol) {
  if (symbol >= XK_KP_0 && symbol <= XK_KP_9)
    return static_cast<unsigned char>(VKEY_NUMPAD0 + (symbol - XK_KP_0));
  if (symbol >= XK_F1 && symbol <= XK_F12)
    return static_cast<unsigned char>(VKEY_F1 + (symbol - XK_F1));
  for (const VirtualKeyRow& row : kVirtualKeys)
    if (row.symbol == symbol) return row.key;
  return 0;
}

}  // namespace

VstKeyCode vstKeyFromX(XKeyEvent& event) {
  VstKeyCode key{};
  char typed[8] = {};
  KeySym symbol = NoSymbol;
  // Only the keysym is used, and it already reflects Shift: a shifted letter a arrives as XK_A,
  // character 0x41. Space is in the table, so it comes out as VKEY_SPACE with no character.
  XLookupString(&event, typed, sizeof typed, &symbol, nullptr);
  key.virt = virtualKeyOf(symbol);
  // Printable ASCII keysyms are their characters (with Control held too, where the typed text
  // would be a control code); keys with a virtual code go by that code alone.
  if (key.virt == 0 && symbol >= 0x20 && symbol < 0x7f) key.character = static_cast<int>(symbol);
  if (event.state & ShiftMask) key.modifier |= MODIFIER_SHIFT;
  if (event.state & Mod1Mask) key.modifier |= MODIFIER_ALTERNATE;
  if (event.state & ControlMask) key.modifier |= MODIFIER_CONTROL;
  return key;
}
