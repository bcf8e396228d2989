/*
 * Prints as plain text what a plug-in reports about itself: printPluginInfo gives the identity,
 * flags, outputs and a parameter table, printProgramList the program names. Both query the plug-in
 * while printing to the given stream and keep nothing afterwards. flagText and fourCharText turn
 * packed integers into readable text for the report.
 */
#include "host/render/PluginInfo.h"

#include <cinttypes>
#include <iterator>

namespace {

struct FlagName {
  VstInt32 flag;
  const char* name;
};

// The order here is the order in the printed text. A flag without an entry still shows up, as part
// of the "other" number.
const FlagName kFlagNames[] = {
    {effFlagsHasEditor, "editor"},
    {effFlagsHasClip, "clip"},
    {effFlagsHasVu, "vu"},
    {effFlagsCanMono, "mono"},
    {effFlagsCanReplacing, "replacing"},
    {effFlagsProgramChunks, "program-chunks"},
    {effFlagsIsSynth, "synth"},
    {effFlagsNoSoundInStop, "no-sound-in-stop"},
    {effFlagsCanDoubleReplacing, "double-replacing"},
};

// The position is the category number the plug-in returns, so 2 is "synth"; reordering the entries
// would mislabel plug-ins.
const char* const kCategoryNames[] = {"unknown",     "effect",      "synth",   "analysis",
                                      "mastering",   "spatializer", "room fx", "surround fx",
                                      "restoration", "offline",     "shell",   "generator"};

// Names the known bits and gathers the remaining ones in a single hex number. Editor, synth and an
// unnamed bit 0x40000000 give "editor, synth, other 0x40000000"; no bits at all give "none".
std::string flagText(VstInt32 flags) {
  std::string text;
  VstInt32 named = 0;
  for (const FlagName& entry : kFlagNames) {
    if (!(flags & entry.flag)) continue;
    named |= entry.flag;
    if (!text.empty()) text += ", ";
    text += entry.name;
  }
  if (flags & ~named) {
    // The longest text, ", other 0x" with eight digits and the closing zero, takes 19 bytes.
    char rest[32];
    snprintf(rest, sizeof(rest), "%sother 0x%" PRIx32, text.empty() ? "" : ", ",
             static_cast<uint32_t>(flags & ~named));
    text += rest;
  }
  return text.empty() ? "none" : text;
}

}  // namespace

// The highest byte comes first, and bytes outside printable ASCII become dots, so the result has
// four characters for any code: 0x41420043 gives "AB.C" and 0 gives "....".
std::string fourCharText(VstInt32 code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned char c = static_cast<unsigned char>(static_cast<uint32_t>(code) >> shift);
    text += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '.';
  }
  return text;
}

void printPluginInfo(VstPlugin& plugin, const std::string& path, FILE* out) {
  VstInt32 category = plugin.plugCategory();
  // The number comes from the plug-in, so it is checked against both ends of the table; -1 or 12
  // prints "?".
  const char* categoryName =
      (category >= 0 && category < static_cast<VstInt32>(std::size(kCategoryNames)))
          ? kCategoryNames[category]
          : "?";
  fprintf(out, "Plug-in:        %s\n", path.c_str());
  fprintf(out, "Effect name:    %s\n", plugin.effectName().c_str());
  fprintf(out, "Vendor:         %s\n", plugin.vendorString().c_str());
  fprintf(out, "Product:        %s\n", plugin.productString().c_str());
  fprintf(out, "Vendor version: %" PRId32 "\n", plugin.vendorVersion());
  fprintf(out, "Effect version: %" PRId32 "\n", plugin.version());
  fprintf(out, "VST version:    %" PRId32 "\n", plugin.vstVersion());
  fprintf(out, "Category:       %" PRId32 " (%s)\n", category, categoryName);
  fprintf(out, "Unique ID:      '%s' (%" PRId32 ")\n", fourCharText(plugin.uniqueId()).c_str(),
          plugin.uniqueId());
  fprintf(out, "Flags:          0x%08" PRIx32 " (%s)\n", static_cast<uint32_t>(plugin.flags()),
          flagText(plugin.flags()).c_str());
  fprintf(out, "Programs:       %" PRId32 "\n", plugin.numPrograms());
  fprintf(out, "Parameters:     %" PRId32 "\n", plugin.numParams());
  fprintf(out, "Inputs:         %" PRId32 "\n", plugin.numInputs());
  fprintf(out, "Outputs:        %" PRId32 "\n", plugin.numOutputs());
  for (VstInt32 index = 0; index < plugin.numOutputs(); ++index) {
    VstPinProperties pin;
    // An output without properties gets no line, so the listed indices can have gaps.
    if (!plugin.outputProperties(index, pin)) continue;
    // The plug-in may fill the label to its last byte; the forced zero keeps %s from reading past
    // the array.
    pin.label[sizeof(pin.label) - 1] = 0;
    fprintf(out, "  output %-3" PRId32 " %-20s%s%s\n", index, pin.label,
            (pin.flags & kVstPinIsActive) ? " active" : "",
            (pin.flags & kVstPinIsStereo) ? " stereo" : "");
  }
  fprintf(out, "\n%5s  %-24s %-10s %s\n", "index", "name", "label", "display");
  for (VstInt32 index = 0; index < plugin.numParams(); ++index) {
    // Fetched one by one because the calls would run in an unspecified order as arguments of
    // fprintf.
    std::string name = plugin.parameterName(index);
    std::string label = plugin.parameterLabel(index);
    std::string display = plugin.parameterDisplay(index);
    fprintf(out, "%5" PRId32 "  %-24s %-10s %s\n", index, name.c_str(), label.c_str(),
            display.c_str());
  }
}

void printProgramList(VstPlugin& plugin, FILE* out) {
  for (VstInt32 index = 0; index < plugin.numPrograms(); ++index) {
    bool ok = false;
    std::string name = plugin.programNameIndexed(index, -1, &ok);
    // ok separates a name that could not be had from one that is merely empty, which is printed as
    // it is.
    fprintf(out, "%4" PRId32 "  %s\n", index, ok ? name.c_str() : "(no name)");
  }
}
