/*
 * Holds the editor's layout as constant tables and works out the boxes that go with them. Small
 * builder functions each fill a row for one kind of control, taking sizes from the picture table
 * where a picture sets them, and the row table is a list of calls to these builders. Because those
 * calls run at program start, a static initializer in another source file may read the rows before
 * they are filled. The functions at the end derive occupied areas and label boxes from a finished
 * row, or find a row by its tag.
 */
#include "editor/OrbexLayout.h"

#include <iterator>

namespace orbex_layout {

// Each entry gives id, width, height and frames, where the height covers the whole strip and not
// one frame. The glide mode switch is 72 high with 4 frames, so one state is 18 high. The knob
// strip is the exception to plain stacking: 125 by 275 holds five columns of eleven 25-pixel
// frames.
const SkinPicture kSkinPictures[] = {
    {kMainPage, 724, 266, 1},
    {kSecondPage, 724, 266, 1},
    {kKnobStrip, 125, 275, kKnobFrameCount},
    {kWaveMenu, 54, 13, 1},
    {kRangeMenu, 23, 13, 1},
    {kSmallMenu, 35, 13, 1},
    {kModMenu, 96, 10, 1},
    {kBankMenu, 104, 15, 1},
    {kProgramMenu, 104, 15, 1},
    {kFilterTypeGrid, 124, 24, 2},
    {kFreeRunSwitch, 12, 24, 2},
    {kFilterEnvModeSwitch, 30, 24, 2},
    {kVelocitySwitch, 30, 22, 2},
    {kLfoMonoSwitch, 30, 24, 2},
    {kGlideModeSwitch, 44, 72, 4},
    {kGlideTimeRateSwitch, 30, 24, 2},
    {kAssignSwitch, 30, 24, 2},
    {kKnobModeSwitch, 30, 24, 2},
    {kIndicatorLamp, 7, 14, 2},
};
// Counted here because the header declares the array without a size, so users elsewhere cannot
// count it themselves.
const size_t kSkinPictureCount = std::size(kSkinPictures);

// A linear search; the pointer leads into the constant table, so it stays valid and nobody has to
// free it.
const SkinPicture* findSkinPicture(int32_t id) {
  for (const SkinPicture& picture : kSkinPictures) {
    if (picture.id == id) return &picture;
  }
  return nullptr;
}

namespace {

constexpr PageId M = PageId::kMain;
constexpr PageId S = PageId::kSecond;
using K = ControlKind;

// The defaults describe no label at all, so a builder can pass {} and labelBox then returns an
// empty box.
struct Label {
  const char* text = nullptr;
  LabelSide side = LabelSide::kNone;
  int16_t width = 0;
  int8_t nudge = 0;
};
Label above(const char* text, int16_t width, int8_t nudge = 0) {
  return {text, LabelSide::kAbove, width, nudge};
}
// The default width of 46 suits knobs set 50 pixels apart: labels under knobs at 262 and 312 span
// 251 to 297 and 301 to 347, which leaves 4 pixels between them.
Label below(const char* text, int16_t width = 46, int8_t nudge = 0) {
  return {text, LabelSide::kBelow, width, nudge};
}
Label leftOf(const char* text, int16_t width, int8_t nudge = 0) {
  return {text, LabelSide::kLeft, width, nudge};
}
Label rightOf(const char* text, int16_t width, int8_t nudge = 0) {
  return {text, LabelSide::kRight, width, nudge};
}

// The common base of the builders. Value initialization clears the fields not set here, so a plain
// row has no file dialog, knob style 0, no grid and both flags false. A builder that needs one of
// these sets it on the returned row.
LayoutRow row(PageId page, int32_t tag, ControlKind kind, int x, int y, int width, int height,
              int32_t bitmapId, const char* parameterName, Label label) {
  LayoutRow r{};
  r.tag = tag;
  r.page = page;
  r.kind = kind;
  // Coordinates and sizes are narrowed to 16 bits without a check, so values in the table must fit
  // that range.
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.width = static_cast<int16_t>(width);
  r.height = static_cast<int16_t>(height);
  r.bitmapId = bitmapId;
  // Set to -1 because zeroing alone would leave 0, which could be taken for a command number.
  r.command = -1;
  r.parameterName = parameterName;
  r.label = label.text;
  r.labelSide = label.side;
  r.labelWidth = label.width;
  r.labelNudge = label.nudge;
  return r;
}

// The result of the search is used without a null test, so the id must stand in kSkinPictures. Add
// a new picture there before a row refers to it.
int pictureWidth(int32_t id) {
  return findSkinPicture(id)->width;
}
int pictureHeight(int32_t id) {
  return findSkinPicture(id)->height;
}

// The row has an empty rectangle and no picture; only its tag and name matter. It is filed under
// the main page, whatever the parameter is for.
LayoutRow linkOnly(int32_t tag, const char* name) {
  return row(M, tag, K::kLinkOnly, 0, 0, 0, 0, 0, name, {});
}
// The menu takes the full size of its picture, which suits pictures with a single frame. This
// builder places menus on the main page only.
LayoutRow listMenu(int32_t tag, int x, int y, int32_t bitmap, const char* name, Label label = {}) {
  return row(M, tag, K::kListMenu, x, y, pictureWidth(bitmap), pictureHeight(bitmap), bitmap, name,
             label);
}
// The size comes from one frame, as the picture's own size would cover the whole 125 by 275 strip.
LayoutRow knob(int32_t tag, int x, int y, int style, const char* name, Label label) {
  LayoutRow r =
      row(M, tag, K::kKnob, x, y, kKnobFrameSize, kKnobFrameSize, kKnobStrip, name, label);
  // Serves as the index into the editor's strip array, so it must stay within 0 to 3.
  r.knobStyle = static_cast<int8_t>(style);
  return r;
}
// One state of the switch's film strip in size.
LayoutRow stateSwitch(PageId page, int32_t tag, int x, int y, int32_t bitmap, const char* name,
                      Label label = {}) {
  const SkinPicture& picture = *findSkinPicture(bitmap);
  // The height is divided by the frame count and must divide evenly: the velocity switch, 22 high
  // with 2 frames, becomes a control 11 high.
  return row(page, tag, K::kStateSwitch, x, y, picture.width, picture.height / picture.frames,
             bitmap, name, label);
}
LayoutRow indicator(int32_t tag, int x, int y, const char* name) {
  // The lamp picture stacks two states, so 7 by 14 gives a control of 7 by 7.
  return row(M, tag, K::kIndicator, x, y, pictureWidth(kIndicatorLamp),
             pictureHeight(kIndicatorLamp) / 2, kIndicatorLamp, name, {});
}
LayoutRow grid(int32_t tag, int x, int y, int columns, int rows, int32_t bitmap, const char* name,
               Label label) {
  // The picture stacks two versions of the whole grid, so half its height is one grid. The filter
  // type picture, 124 by 24, gives a control of 124 by 12, and its four columns are 31 wide each.
  LayoutRow r = row(M, tag, K::kGridSelector, x, y, pictureWidth(bitmap), pictureHeight(bitmap) / 2,
                    bitmap, name, label);
  r.gridColumns = static_cast<int8_t>(columns);
  r.gridRows = static_cast<int8_t>(rows);
  return r;
}
// The slot must be 0 to 3, as it indexes the names.
LayoutRow modAmount(int slot) {
  static const char* const names[kModSlotCount] = {"Mod Amount 1", "Mod Amount 2", "Mod Amount 3",
                                                   "Mod Amount 4"};
  // Slot 2 gets tag 42 and y 104. The 10-pixel step equals the height, so the four displays stack
  // without gaps. In x, the display starts at 355, where the 96-wide source menu at 259 ends, and
  // stops at 391, just short of the destination menu at 393.
  LayoutRow r = row(M, kFirstModAmountTag + slot, K::kNumericDisplay, 355, 84 + 10 * slot, 36, 10,
                    0, names[slot], {});
  // This flag is how updateModAmountModes finds the row. It also relies on the tag being
  // kFirstModAmountTag plus the slot.
  r.semitoneByModDestination = true;
  return r;
}
// The size must match the spinner's part rectangles in the header, which reach 62 across and 15
// down.
LayoutRow spinner(PageId page, int32_t tag, int x, int y, const char* name, Label label) {
  return row(page, tag, K::kValueSpinner, x, y, 62, 15, 0, name, label);
}
LayoutRow presetMenu(int32_t tag, int x, int y, int32_t bitmap, bool folders, const char* name,
                     Label label = {}) {
  LayoutRow r = row(M, tag, K::kPresetMenu, x, y, pictureWidth(bitmap), pictureHeight(bitmap),
                    bitmap, name, label);
  // True marks the bank list, false the program list.
  r.folderList = folders;
  return r;
}
// Has neither picture, name nor label; the rectangle alone describes it.
LayoutRow pageArea(PageId page, int32_t tag, int x, int y, int width, int height) {
  return row(page, tag, K::kPageArea, x, y, width, height, 0, nullptr, {});
}
// The kind is a parameter because two kinds share these fields: kCommandButton goes through
// addCommandButton, while kBoundCommand is created on the link of its tag.
LayoutRow commandButton(int32_t tag, ControlKind kind, int command, int a, int b, int x, int y,
                        int width, int height, Label label = {}) {
  LayoutRow r = row(M, tag, kind, x, y, width, height, 0, nullptr, label);
  r.command = command;
  r.commandA = a;
  r.commandB = b;
  return r;
}
LayoutRow fileButton(PageId page, int32_t tag, const FileDialogSpec& dialog, int x, int y,
                     int width, int height, const char* name, Label label) {
  LayoutRow r = row(page, tag, K::kFileButton, x, y, width, height, 0, name, label);
  // The row keeps the address and no copy, so the dialog must outlive the table. The constants
  // below do; a temporary passed here would leave a dangling pointer.
  r.fileDialog = &dialog;
  return r;
}

// Plug-in commands the buttons send (instrument -1: the current one).
constexpr int32_t kNextPresetFile = 15;
constexpr int32_t kPreviousPresetFile = 16;
constexpr int32_t kRandomizeProgram = 50;

const FileDialogSpec kImportProgram{"Import Orbex Sound Program", "VSTi Standard FXP format",
                                    "*.FXP", "OrbexPresets", 0};
// Differs from the import dialog in title and mode only, and uses the same registry name.
const FileDialogSpec kExportProgram{"Export Orbex Sound Program", "VSTi Standard FXP format",
                                    "*.FXP", "OrbexPresets", 1};
// Has a registry name of its own, apart from the one the two program dialogs share.
const FileDialogSpec kLoadTuning{"Load Microtuning Definition", "TUN format", "*.TUN",
                                 "NoteFreqTables", 0};

// The modulation matrix: per slot its source, amount and destination, slot numbers beside.
const char* const kSlotNumbers[kModSlotCount] = {"1", "2", "3", "4"};
// Tags 75 to 78 are the sources, directly below the destinations that start at 79. A fifth slot
// would therefore collide with the first destination. The slot number is printed here only, to the
// left of the source, so each matrix line is numbered once.
LayoutRow modSource(int slot) {
  return listMenu(75 + slot, 259, 84 + 10 * slot, kModMenu, "Mod.Source",
                  leftOf(kSlotNumbers[slot], 10));
}
// Uses the same 10-pixel step as the source and the amount, which keeps a slot's three controls on
// one line. The editor finds the destination from the tag alone, so the four tags must stay
// consecutive.
LayoutRow modDestination(int slot) {
  return listMenu(kFirstModDestinationTag + slot, 393, 84 + 10 * slot, kModMenu, "Mod.Dest.");
}

}  // namespace

// clang-format off
const LayoutRow kLayoutRows[] = {
    // ---- Main page: oscillators ----
    listMenu(0, 72, 19, kWaveMenu, "Osc 1 Wave 1", leftOf("Osc 1", 32)),
    listMenu(2, 72, 35, kWaveMenu, "Osc 1 Wave 2"),
    listMenu(4, 129, 19, kRangeMenu, "Osc 1 Range 1"),
    listMenu(6, 129, 35, kRangeMenu, "Osc 1 Range 2"),
    knob(8, 162, 25, 0, "Osc 1 Mix", below("Mix")),
    stateSwitch(M, 58, 57, 50, kFreeRunSwitch, "Osc 1 Freerun", rightOf("Free Run", 44)),
    listMenu(1, 72, 83, kWaveMenu, "Osc 2 Wave 1", leftOf("Osc 2", 32)),
    listMenu(3, 72, 99, kWaveMenu, "Osc 2 Wave 2"),
    listMenu(5, 129, 83, kRangeMenu, "Osc 2 Range 1"),
    listMenu(7, 129, 99, kRangeMenu, "Osc 2 Range 2"),
    knob(9, 162, 89, 0, "Osc 2 Mix", below("Mix")),
    stateSwitch(M, 59, 57, 114, kFreeRunSwitch, "Osc 2 Freerun", rightOf("Free Run", 44)),
    knob(49, 212, 88, 1, "Detune", below("Detune")),
    knob(50, 212, 24, 1, "Osc Balance", below("Balance")),
    // ---- Filter ----
    knob(57, 62, 153, 0, "Drive", below("Drive")),
    knob(11, 112, 153, 0, "Filter Cutoff", below("Cutoff")),
    knob(12, 162, 153, 1, "Filter Resonance", below("Reso")),
    knob(13, 212, 153, 1, "Filter Env-Depth", below("Env Depth", 48)),
    stateSwitch(M, 14, 209, 195, kFilterEnvModeSwitch, "Filter Env Mode", below("Env Mode", 46)),
    grid(10, 60, 195, 4, 1, kFilterTypeGrid, "Filter Type", leftOf("Type", 28)),
    // ---- Envelopes ----
    knob(15, 262, 25, 1, "Amp-Env Attack", below("Attack")),
    knob(17, 312, 25, 2, "Amp-Env Decay", below("Decay")),
    knob(19, 362, 25, 2, "Amp-Env Sustain", below("Sustain")),
    knob(21, 412, 25, 3, "Amp-Env Fade", below("Fade")),
    knob(23, 462, 25, 3, "Amp-Env Release", below("Release")),
    knob(16, 262, 153, 1, "Fil-Env Attack", below("Attack")),
    knob(18, 312, 153, 2, "Fil-Env Decay", below("Decay")),
    knob(20, 362, 153, 2, "Fil-Env Sustain", below("Sustain")),
    knob(22, 412, 153, 3, "Fil-Env Fade", below("Fade")),
    knob(24, 462, 153, 3, "Fil-Env Release", below("Release")),
    // ---- Modulation ----
    linkOnly(72, "DMVol"),
    stateSwitch(M, 73, 463, 66, kVelocitySwitch, "DMVel", leftOf("Velocity", 44)),
    linkOnly(74, "DMWh "),
    modSource(0), modAmount(0), modDestination(0),
    modSource(1), modAmount(1), modDestination(1),
    modSource(2), modAmount(2), modDestination(2),
    modSource(3), modAmount(3), modDestination(3),
    // ---- LFO ----
    knob(25, 637, 24, 3, "LFO 1 Attack", below("Attack")),
    listMenu(28, 534, 19, kSmallMenu, "LFO 1 Wave", leftOf("Wave", 30)),
    knob(31, 587, 24, 3, "LFO 1 Frequency", below("Rate")),
    listMenu(37, 534, 35, kSmallMenu, "LFO 1 Sync", leftOf("Sync", 30)),
    stateSwitch(M, 34, 535, 51, kLfoMonoSwitch, "LFO 1 Mono", leftOf("Mono", 30)),
    linkOnly(35, "reserved"), linkOnly(36, "reserved"), linkOnly(26, "reserved"),
    linkOnly(29, "reserved"), linkOnly(32, "reserved"), linkOnly(38, "reserved"),
    linkOnly(27, "reserved"), linkOnly(30, "reserved"), linkOnly(33, "reserved"),
    linkOnly(39, "reserved"),
    // ---- Glide ----
    knob(45, 587, 89, 3, "Glide Time", above("Time", 40)),
    stateSwitch(M, 46, 525, 82, kGlideModeSwitch, "Glide Mode"),
    spinner(M, 47, 510, 99, "Glide Bend", below("Bend", 36, -13)),
    stateSwitch(M, 48, 586, 115, kGlideTimeRateSwitch, "Glide Time/Rate"),
    // ---- Page switch, hidden links ----
    pageArea(M, 62, 50, 236, 270, 30),
    linkOnly(88, nullptr), linkOnly(63, nullptr), linkOnly(65, nullptr),
    linkOnly(66, nullptr), linkOnly(60, nullptr), linkOnly(61, nullptr),
    // ---- Master and programs ----
    knob(44, 512, 153, 3, "Main Volume", below("Volume")),
    presetMenu(68, 505, 213, kBankMenu, true, "Bank"),
    presetMenu(69, 505, 228, kProgramMenu, false, "Program", below("Bank / Program", 104)),
    linkOnly(83, "PrgName"),
    commandButton(86, K::kCommandButton, kPreviousPresetFile, -1, 0, 612, 220, 15, 15),
    fileButton(M, 84, kImportProgram, 627, 220, 14, 15, "Preset Load Path", below("Load", 22)),
    commandButton(87, K::kCommandButton, kNextPresetFile, -1, 0, 641, 220, 14, 15),
    fileButton(M, 85, kExportProgram, 655, 220, 15, 15, "Preset Save Path", below("Save", 22)),
    // ---- Chorus ----
    knob(54, 362, 220, 2, "Chorus Wet", below("Wet")),
    indicator(96, 356, 213, "Chorus Wet"),
    knob(55, 412, 220, 2, "Chorus Time", below("Time")),
    knob(56, 462, 220, 3, "Chorus Rate", below("Rate")),
    // ---- Master ----
    stateSwitch(M, 64, 637, 178, kAssignSwitch, "On/Off", rightOf("Learn", 30)),
    knob(53, 562, 153, 3, "Spread", below("Spread")),
    indicator(95, 556, 146, "Spread"),
    commandButton(93, K::kBoundCommand, kRandomizeProgram, -1, 0, 608, 178, 27, 8,
                  below("Random", 36, -5)),
    spinner(M, 51, 607, 147, "Precision", below("Precision", 48, -7)),
    listMenu(52, 630, 100, kSmallMenu, "Voices", above("Voices", 40)),

    // ---- Second page ----
    pageArea(S, 89, 0, 0, 724, 90),
    stateSwitch(S, 90, 446, 99, kKnobModeSwitch, "Cir/Lin Knob Movement",
                leftOf("Knob Movement", 74)),
    spinner(S, 67, 444, 114, "Glo Tune", leftOf("Master Tune", 74)),
    spinner(S, 92, 444, 128, "Generation Range", leftOf("Random Range", 74)),
    spinner(S, 94, 444, 142, "Pitch Bend Amount", leftOf("Bend Range", 74)),
    row(S, 70, K::kTextDisplay, 403, 156, 101, 11, 0, "TUN-File Path", leftOf("Tuning", 40)),
    fileButton(S, 71, kLoadTuning, 513, 155, 15, 15, "Load Command ", rightOf("Load", 30)),
};
// clang-format on
const size_t kLayoutRowCount = std::size(kLayoutRows);

// The two rectangles of an entry are written differently: the title box as position and size, the
// panel as left, top, right and bottom. OSCILLATORS has a box from 30, 4 to 120, 15 inside a panel
// from 26, 2 to 248, 132. The entry without a title has an empty box and draws a panel only.
const Section kSections[] = {
    {M, "OSCILLATORS", CRect::fromSize(30, 4, 90, 11), CRect(26, 2, 248, 132)},
    {M, "FILTER", CRect::fromSize(30, 137, 60, 11), CRect(26, 134, 248, 222)},
    {M, "AMP ENVELOPE", CRect::fromSize(259, 4, 100, 11), CRect(254, 2, 496, 66)},
    {M, "MODULATION", CRect::fromSize(259, 70, 90, 11), CRect(254, 68, 496, 132)},
    {M, "FILTER ENVELOPE", CRect::fromSize(259, 137, 110, 11), CRect(254, 134, 496, 198)},
    {M, "CHORUS", CRect::fromSize(367, 203, 60, 11), CRect(340, 200, 496, 264)},
    {M, "LFO", CRect::fromSize(505, 4, 40, 11), CRect(502, 2, 718, 66)},
    {M, "GLIDE", CRect::fromSize(505, 70, 50, 11), CRect(502, 68, 622, 132)},
    {M, nullptr, CRect(), CRect(624, 68, 718, 132)},
    {M, "MASTER", CRect::fromSize(505, 137, 48, 11), CRect(502, 134, 718, 199)},
    {M, "PROGRAMS", CRect::fromSize(505, 202, 70, 11), CRect(502, 201, 718, 264)},
    {S, "SETTINGS", CRect::fromSize(306, 97, 60, 11), CRect(300, 94, 566, 176)},
};
const size_t kSectionCount = std::size(kSections);

// Knobs grow by the scale margin on all four sides; other kinds keep their own rectangle. The knob
// at 162, 25 occupies 159, 22 to 190, 53, which is 31 by 31 instead of 25 by 25.
CRect occupiedArea(const LayoutRow& row) {
  CRect area = row.rect();
  if (row.kind == ControlKind::kKnob) {
    area = CRect(area.left - kKnobScaleMargin, area.top - kKnobScaleMargin,
                 area.right + kKnobScaleMargin, area.bottom + kKnobScaleMargin);
  }
  return area;
}

CRect labelBox(const LayoutRow& row) {
  if (!row.label || row.labelSide == LabelSide::kNone) return CRect();
  // Measured from the occupied area, so a knob's label clears its scale and not just its frame.
  const CRect area = occupiedArea(row);
  const int32_t width = row.labelWidth;
  // The nudge is added to both centres, but each side uses one of them: above and below move
  // across, left and right move down. The "Bend" label shows its use: the spinner's centre is 541,
  // a nudge of -13 makes it 528, and half the width of 36 puts the box at 510, flush with the
  // spinner's left edge.
  const int32_t centreX = (area.left + area.right) / 2 + row.labelNudge;
  const int32_t centreY = (area.top + area.bottom) / 2 + row.labelNudge;
  switch (row.labelSide) {
    // The box ends one pixel over the control. For the glide time knob the occupied top is 86, so
    // the box runs from 75 to 85.
    case LabelSide::kAbove:
      return CRect::fromSize(centreX - width / 2, area.top - kLabelGap - kLabelHeight, width,
                             kLabelHeight);
    // For the "Mix" label of the knob at 162, 25 the centre is 174 and the width 46, so the box
    // goes from 151, 54 to 197, 64.
    case LabelSide::kBelow:
      return CRect::fromSize(centreX - width / 2, area.bottom + kLabelGap, width, kLabelHeight);
    // The right edge stays one pixel off the control whatever the width. "Osc 1" beside the menu
    // at 72, 19 gets 39, 20 to 71, 30.
    case LabelSide::kLeft:
      return CRect::fromSize(area.left - kLabelGap - width, centreY - kLabelHeight / 2, width,
                             kLabelHeight);
    // The left edge is fixed at one pixel past the control, so a wider label grows away from it.
    // The free-run switch at 57, 50 ends at 69, and its label starts at 70.
    case LabelSide::kRight:
      return CRect::fromSize(area.right + kLabelGap, centreY - kLabelHeight / 2, width,
                             kLabelHeight);
    // Already handled by the early return; listed so that the switch names each side.
    case LabelSide::kNone:
      break;
  }
  return CRect();
}

// Searches by tag because parameter names repeat: "Chorus Wet" stands on the knob with tag 54 and
// on the indicator with tag 96. The pointer leads into the constant table and is not to be freed.
const LayoutRow* findRow(int32_t tag) {
  for (const LayoutRow& row : kLayoutRows) {
    if (row.tag == tag) return &row;
  }
  return nullptr;
}

}  // namespace orbex_layout
