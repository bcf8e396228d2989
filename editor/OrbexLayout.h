#pragma once
// The product editor's layout as data: one row per control of the two pages, in the order the
// controls are created (which is also their drawing order), with the picture ids and sizes of
// the skin. The editor builds its pages by walking these rows; the skin generator draws the
// page backgrounds from the same rows (labels beside their controls, knob scales by style,
// button faces), and the tests click every row. Nothing here depends on the toolkit's views.
//
// Coordinates are layout pixels from the page's top left corner.

#include <cstddef>
#include <cstdint>

#include "gui/CRect.h"

namespace orbex_layout {

enum class PageId : uint8_t { kMain = 0, kSecond = 1 };

enum class ControlKind : uint8_t {
  kLinkOnly,        // a tag bound without a control (initLink)
  kListMenu,        // addListMenu
  kKnob,            // film-strip knob, bound through its link
  kStateSwitch,     // addStateSwitch
  kIndicator,       // addIndicator
  kGridSelector,    // addGridLink
  kNumericDisplay,  // addNumericLink
  kValueSpinner,    // spinner bound through its link
  kTextDisplay,     // text display registered with addControl
  kPresetMenu,      // addPresetMenu
  kPageArea,        // addPageArea
  kCommandButton,   // addCommandButton
  kBoundCommand,    // command button bound to its tag's link (bindControl)
  kFileButton,      // addFileButton
};

// Where a row's label stands beside its control. The text is centred above or below the
// control, right aligned to its left, left aligned to its right.
enum class LabelSide : uint8_t { kNone, kAbove, kBelow, kLeft, kRight };

// Skin picture ids and their sizes (1x; every picture also exists at exactly twice the size).
enum BitmapId : int32_t {
  kMainPage = 1,
  kVelocitySwitch = 3,
  kAssignSwitch = 4,
  kKnobStrip = 5,
  kFilterEnvModeSwitch = 6,
  kFilterTypeGrid = 8,
  kModMenu = 9,
  kGlideModeSwitch = 10,
  kGlideTimeRateSwitch = 11,
  kIndicatorLamp = 12,
  kLfoMonoSwitch = 13,
  kRangeMenu = 17,
  kSmallMenu = 18,
  kWaveMenu = 19,
  kBankMenu = 20,
  kProgramMenu = 21,
  kFreeRunSwitch = 23,
  kKnobModeSwitch = 24,
  kSecondPage = 25,
};

struct SkinPicture {
  int32_t id;
  int16_t width;
  int16_t height;
  int16_t frames;  // film-strip frames (switch states, grid halves, indicator lamps); 1 otherwise
};
extern const SkinPicture kSkinPictures[];
extern const size_t kSkinPictureCount;
// Null for an id that is not part of the skin.
const SkinPicture* findSkinPicture(int32_t id);

// The knob film strip: 55 frames of 25 x 25 in five columns of eleven, filled column by column.
constexpr int32_t kKnobFrameCount = 55;
constexpr int32_t kKnobFrameSize = 25;
constexpr int32_t kKnobStripColumns = 5;
constexpr int32_t kKnobStripRows = 11;
constexpr double kKnobRangeDegrees = 330.0;
// Value 0 points here (degrees clockwise from the top: seven o'clock), 1 at six o'clock, as
// the knob's circular movement reads the pointer.
constexpr double kKnobStartDegrees = -150.0;
constexpr int32_t kKnobStyleCount = 4;

// The value spinner's parts, relative to its top left corner (62 x 15).
inline const CRect kSpinnerText(0, 0, 35, 15);
inline const CRect kSpinnerStepDown(38, 0, 49, 15);
inline const CRect kSpinnerStepUp(50, 0, 62, 15);

// The version text on the second page: drawn by the editor, left clear by the skin.
inline const CRect kVersionArea(375, 73, 423, 85);
constexpr const char* kVersionText = "2.2.2";

// The editor's text colour (value displays, menus, the tuning file path).
constexpr uint8_t kTextRed = 153, kTextGreen = 184, kTextBlue = 219;

// The tag holding the knob movement mode, and the modulation slots.
constexpr int32_t kKnobModeTag = 90;
constexpr int32_t kModSlotCount = 4;
constexpr int32_t kFirstModAmountTag = 40;
constexpr int32_t kFirstModDestinationTag = 79;

struct FileDialogSpec {
  const char* title;
  const char* typeText;
  const char* pattern;
  const char* registryName;
  int32_t mode;  // 0 open, 1 save
};

struct LayoutRow {
  int32_t tag;
  PageId page;
  ControlKind kind;
  int16_t x, y;           // top left
  int16_t width, height;  // the control's rectangle (for switches: one state)
  int32_t bitmapId;       // 0: none
  int8_t knobStyle;       // 0..3 for knobs
  int8_t gridColumns, gridRows;
  // A modulation amount display (tag 40 + slot): semitones when its slot's destination
  // (tag 79 + slot) is a pitch.
  bool semitoneByModDestination;
  int32_t command, commandA, commandB;  // command buttons
  bool folderList;                      // preset menus: the bank (folder) list, else programs
  const FileDialogSpec* fileDialog;     // file buttons
  const char* parameterName;            // the host parameter's name ("Filter Cutoff")
  const char* label;                    // printed beside the control on the page; null: none
  LabelSide labelSide;
  int16_t labelWidth;  // width of the label's box
  int8_t labelNudge;   // moves the label's box along the side (pixels right or down)

  CRect rect() const { return CRect::fromSize(x, y, width, height); }
  bool hasControl() const { return kind != ControlKind::kLinkOnly; }
};

extern const LayoutRow kLayoutRows[];
extern const size_t kLayoutRowCount;

// A section of a page: a panel drawn behind a group of controls (absent when empty), and its
// title (null: none) in a box at the panel's top left.
struct Section {
  PageId page;
  const char* title;
  CRect titleBox;
  CRect panel;
};
extern const Section kSections[];
extern const size_t kSectionCount;

// Label boxes stand a pixel off their control; the text is this many pixels high.
constexpr int32_t kLabelHeight = 10;
constexpr int32_t kLabelGap = 1;
// Knob scales reach this far outside the knob's rectangle.
constexpr int32_t kKnobScaleMargin = 3;

// The box a row's label is printed in (empty for a row without label).
CRect labelBox(const LayoutRow& row);
// The area of the page a control occupies, its drawn surroundings (knob scales) included.
CRect occupiedArea(const LayoutRow& row);
// The first row of a tag; null when the tag has none.
const LayoutRow* findRow(int32_t tag);

}  // namespace orbex_layout
