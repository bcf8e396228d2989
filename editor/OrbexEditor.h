#pragma once
// The product's editor: the two skin pages (ids 1 and 25) with every control of the layout
// table (OrbexLayout), built by walking its rows; the modulation amount displays follow their
// slots' destinations (semitone form for pitch targets); the read-only mirrors of "Spread" and
// "Chorus Wet" follow their parameters; the version text on the second page. The editor opens
// at the zoom last chosen (right click on the page background), and a readout shows the
// parameter under the pointer.
//
// User-interface thread, as EditorBase (onParameterChanged from any thread).

#include <cstdint>

#include "editor/EditorBase.h"
#include "editor/OrbexLayout.h"

class CBitmap;
class ParameterReadout;

class OrbexEditor : public EditorBase {
 public:
  static constexpr int32_t kTagCount = 97;
  static constexpr int32_t kMainPageBitmap = orbex_layout::kMainPage;
  static constexpr int32_t kSecondPageBitmap = orbex_layout::kSecondPage;
  static constexpr int32_t kKnobModeTag = orbex_layout::kKnobModeTag;
  static constexpr CColor kTextColour{orbex_layout::kTextRed, orbex_layout::kTextGreen,
                                      orbex_layout::kTextBlue, 255};
  static constexpr int32_t kSpreadTag = 53, kSpreadMirrorTag = 95;
  static constexpr int32_t kChorusWetTag = 54, kChorusWetMirrorTag = 96;
  // Modulation destinations (the "Mod.Dest." list) shown in semitones, and their ranges.
  static constexpr int32_t kPitchOsc1 = 2, kPitchOsc2 = 3, kMainPitch = 9;
  static constexpr int32_t kMainPitchSemitones = 12, kOscPitchSemitones = 24;

  explicit OrbexEditor(PluginBase* plugin);

  // The host's size of the window: the page at the current zoom.
  bool getRect(ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void onParameterChanged(int32_t tag) override;
  void refreshAll() override;
  void refreshParameter(int32_t tag) override;
  void togglePage() override;

  // Each modulation amount display in the form its slot's destination asks for.
  void updateModAmountModes();
  // A zoom of 100, 150 or 200 percent: the window follows and the choice is kept.
  void setZoomPercent(int32_t percent);
  int32_t zoomPercent() const { return zoomPercent_; }
  ParameterReadout* readout() const { return readout_; }

 protected:
  void buildLayout() override;

 private:
  void buildRow(const orbex_layout::LayoutRow& row);
  CBitmap* skinBitmap(int32_t id) const;

  static constexpr int32_t kBitmapSlots = 26;  // skin ids are below this
  CBitmap* skin_[kBitmapSlots] = {};
  CBitmap* knobStrips_[orbex_layout::kKnobStyleCount] = {};
  int32_t zoomPercent_;
  ParameterReadout* readout_ = nullptr;  // owned by the frame while open
};
