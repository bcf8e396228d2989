/*
 * Turns argv into RenderOptions through one table, kOptions, which the usage text is printed from
 * as well. The parser splits an argument into name and value, finds its row and calls the row's
 * apply function, which checks the value and then either writes the options or sets the error
 * text. Arguments take effect in order, so a later --rate replaces an earlier one, while --param
 * and --channel-program add to lists. Parsing stops at the first error, and what earlier arguments
 * wrote stays in the options.
 */
#include "host/lib/RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Whole-string numbers only: "44100x", "", "1e999" and "nan" are refused.
bool parseInteger(const std::string& text, long minimum, long maximum, long& value) {
  // strtol reads an empty text as 0 with the end pointer on the terminator, so without this test
  // "" would pass as a 0 wherever the range allows one.
  if (text.empty()) return false;
  // strtol reports overflow through errno but never clears it; a value left by an earlier call
  // would refuse a good number.
  errno = 0;
  char* end = nullptr;
  long parsed = strtol(text.c_str(), &end, 10);
  // The end pointer stops at the first character that is not part of the number, so anything but
  // the terminator there means trailing text. On refusal the caller's value is left as it was.
  if (errno != 0 || *end != 0 || parsed < minimum || parsed > maximum) return false;
  value = parsed;
  return true;
}

bool parseReal(const std::string& text, double minimum, double maximum, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double parsed = strtod(text.c_str(), &end);
  // NaN compares false with both bounds and would slip through the range test, so isfinite has to
  // refuse it.
  if (errno != 0 || *end != 0 || !std::isfinite(parsed) || parsed < minimum || parsed > maximum)
    return false;
  value = parsed;
  return true;
}

using Apply = bool (*)(RenderOptions& options, const std::string& value, std::string& error);

// One row of the option table. valueName does two jobs: it tells the parser whether to take a
// value, and it is the placeholder shown in the usage text and in the "needs a value" error.
struct OptionSpec {
  const char* name;
  const char* valueName;  // null: a switch without value
  const char* help;
  Apply apply;
};

bool applyRate(RenderOptions& options, const std::string& value, std::string& error) {
  long rate = 0;
  if (!parseInteger(value, 8000, 384000, rate)) {
    error = "bad sample rate '" + value + "' (whole Hz, 8000 to 384000)";
    return false;
  }
  options.sampleRate = static_cast<int>(rate);
  return true;
}

bool applyBlock(RenderOptions& options, const std::string& value, std::string& error) {
  long frames = 0;
  if (!parseInteger(value, 1, 8192, frames)) {
    error = "bad block size '" + value + "' (frames, 1 to 8192)";
    return false;
  }
  options.blockSize = static_cast<int>(frames);
  return true;
}

bool applyTail(RenderOptions& options, const std::string& value, std::string& error) {
  // The field can be passed directly because parseReal writes it only on success; a bad value
  // leaves the earlier tail length in place.
  if (!parseReal(value, 0.0, 600.0, options.tailSeconds)) {
    error = "bad tail length '" + value + "' (seconds, 0 to 600)";
    return false;
  }
  return true;
}

bool applyFormat(RenderOptions& options, const std::string& value, std::string& error) {
  if (value == "16") {
    options.format = WavFormat::kPcm16;
  } else if (value == "24") {
    options.format = WavFormat::kPcm24;
  } else if (value == "float") {
    options.format = WavFormat::kFloat32;
  } else {
    error = "bad WAV format '" + value + "' (16, 24 or float)";
    return false;
  }
  return true;
}

bool applySeed(RenderOptions& options, const std::string& value, std::string& error) {
  long seed = 0;
  // The upper bound is the largest signed 32-bit number, so it also fits where long has 32 bits,
  // as on Windows.
  if (!parseInteger(value, 0, 2147483647, seed)) {
    error = "bad random seed '" + value + "' (a whole number from 0 to 2147483647)";
    return false;
  }
  // A separate flag is needed because 0 is a valid seed and also the field's default.
  options.seeded = true;
  options.seed = static_cast<uint32_t>(seed);
  return true;
}

bool applyPlugin(RenderOptions& options, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "empty plug-in path";
    return false;
  }
  options.pluginPath = value;
  return true;
}

bool applyParam(RenderOptions& options, const std::string& value, std::string& error) {
  // Splitting at the last '=' lets a parameter name contain one: "A=B=0.5" sets "A=B" to 0.5. The
  // value is a number and cannot hold an '='.
  size_t split = value.rfind('=');
  ParamSetting setting;
  double normalized = 0.0;
  if (split == std::string::npos || split == 0 ||
      !parseReal(value.substr(split + 1), 0.0, 1.0, normalized)) {
    error = "bad parameter setting '" + value + "' (NAME=VALUE with VALUE from 0 to 1)";
    return false;
  }
  setting.name = value.substr(0, split);
  setting.value = static_cast<float>(normalized);
  options.params.push_back(setting);
  return true;
}

bool applyBankChunk(RenderOptions& options, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "empty bank chunk path";
    return false;
  }
  options.bankChunkPath = value;
  return true;
}

bool applyProgram(RenderOptions& options, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "empty program path";
    return false;
  }
  options.programPath = value;
  return true;
}

bool applyChannelProgram(RenderOptions& options, const std::string& value, std::string& error) {
  // Here the first '=' splits, the reverse of applyParam, because the part that may contain one is
  // the file name: "3=a=b.fxp" gives channel 3 the file "a=b.fxp".
  size_t split = value.find('=');
  long channel = 0;
  // The size test refuses an empty path, as in "3=", before the channel number is looked at.
  if (split == std::string::npos || split + 1 >= value.size() ||
      !parseInteger(value.substr(0, split), 1, 16, channel)) {
    error = "bad channel program '" + value + "' (N=FILE.fxp with a MIDI channel N from 1 to 16)";
    return false;
  }
  // A second program for a channel is an error, unlike the single-valued options, where the last
  // one given wins.
  for (const ChannelProgram& given : options.channelPrograms) {
    if (given.channel == channel) {
      error = "channel " + std::to_string(channel) + " is given two programs";
      return false;
    }
  }
  options.channelPrograms.push_back({static_cast<int>(channel), value.substr(split + 1)});
  return true;
}

bool applySaveChunk(RenderOptions& options, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "empty chunk output path";
    return false;
  }
  options.saveChunkPath = value;
  return true;
}

bool applySaveProgram(RenderOptions& options, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "empty program output path";
    return false;
  }
  options.saveProgramPath = value;
  return true;
}

bool applySnapshot(RenderOptions& options, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "empty snapshot path";
    return false;
  }
  options.snapshotPath = value;
  return true;
}

bool applyPage(RenderOptions& options, const std::string& value, std::string& error) {
  long page = 0;
  if (!parseInteger(value, 1, 2, page)) {
    error = "bad editor page '" + value + "' (1 or 2)";
    return false;
  }
  options.snapshotPage = static_cast<int>(page);
  return true;
}

bool applyZoom(RenderOptions& options, const std::string& value, std::string& error) {
  long percent = 0;
  // The range and the step of 50 together leave just 100, 150 and 200; 125 is in range but has
  // remainder 25.
  if (!parseInteger(value, 100, 200, percent) || percent % 50 != 0) {
    error = "bad editor zoom '" + value + "' (100, 150 or 200 percent)";
    return false;
  }
  options.zoomPercent = static_cast<int>(percent);
  return true;
}

bool applyInfo(RenderOptions& options, const std::string&, std::string&) {
  options.info = true;
  return true;
}

bool applyListPrograms(RenderOptions& options, const std::string&, std::string&) {
  options.listPrograms = true;
  return true;
}

bool applyHelp(RenderOptions& options, const std::string&, std::string&) {
  options.help = true;
  return true;
}

// The usage text lists the rows in this order. --help must stay the last row, because findOption
// answers "-h" with the last one; a new option goes above it.
const OptionSpec kOptions[] = {
    {"--info", nullptr, "print the plug-in's names, flags, counts and parameters", applyInfo},
    {"--list-programs", nullptr, "print the plug-in's program names", applyListPrograms},
    {"--plugin", "PATH", "the plug-in (default: the Orbex.so built beside this program)",
     applyPlugin},
    {"--rate", "HZ", "sample rate (default 44100)", applyRate},
    {"--block", "FRAMES", "block size (default 512)", applyBlock},
    {"--tail", "SECONDS", "release tail after the song (default 2)", applyTail},
    {"--format", "16|24|float", "WAV sample format (default 24)", applyFormat},
    {"--seed", "N", "seed every instance's random generator: the render repeats exactly",
     applySeed},
    {"--param", "NAME=VALUE", "set a host parameter by name to a value 0..1 (repeatable)",
     applyParam},
    {"--bank-chunk", "FILE", "restore a bank chunk before rendering", applyBankChunk},
    {"--program", "FILE.fxp", "load an FXP program (after the bank chunk, before --param)",
     applyProgram},
    {"--channel-program", "N=FILE.fxp",
     "MIDI channel N (1..16) plays an instance of its own with that program (repeatable)",
     applyChannelProgram},
    {"--save-chunk", "FILE", "save the bank chunk after rendering", applySaveChunk},
    {"--save-program", "FILE.fxp", "save the current program as an FXP file after rendering",
     applySaveProgram},
    {"--snapshot", "OUT.png", "draw the plug-in's editor into a PNG file instead of rendering",
     applySnapshot},
    {"--page", "1|2", "the editor page of --snapshot (default 1)", applyPage},
    {"--zoom", "PERCENT", "the editor zoom of --snapshot: 100, 150 or 200 (default 100)",
     applyZoom},
    {"--help", nullptr, "show this text", applyHelp},
};

// Names must match in full, with no abbreviations. The result points into the static table, or is
// null for an unknown name.
const OptionSpec* findOption(const std::string& name) {
  for (const OptionSpec& option : kOptions)
    if (name == option.name) return &option;
  if (name == "-h") return &kOptions[std::size(kOptions) - 1];
  return nullptr;
}

}  // namespace

bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options,
                        std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    // A null entry is read as an empty string, which the next test files as a positional argument.
    std::string argument = argv[i] ? argv[i] : "";
    // A lone "-" is positional too. Once "--" has been seen everything is, even a second "--".
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      options.positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument;
    std::string value;
    bool inlineValue = false;
    size_t equals = argument.find('=');
    // Only the first '=' separates name and value, so "--param=Cutoff=0.5" passes "Cutoff=0.5" on
    // to applyParam. A single-dash argument is not split: "-h=1" is looked up whole and is
    // unknown.
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      inlineValue = true;
    }
    const OptionSpec* option = findOption(name);
    if (!option) {
      error = "unknown option " + name;
      return false;
    }
    if (option->valueName) {
      if (!inlineValue) {
        // The next argument is taken whatever it starts with, so "--tail -1" reaches applyTail and
        // fails on its range. An inline but empty value, as in "--plugin=", counts as given and is
        // left to the apply function to judge.
        if (i + 1 >= argc || !argv[i + 1]) {
          error = "option " + name + " needs a value (" + option->valueName + ")";
          return false;
        }
        value = argv[++i];
      }
    } else if (inlineValue) {
      error = "option " + name + " takes no value";
      return false;
    }
    if (!option->apply(options, value, error)) return false;
  }
  return true;
}

std::string renderUsage(const char* program) {
  std::string text = std::string("usage: ") + program +
                     " [options] SONG.mid OUT.wav\n"
                     "       " +
                     program +
                     " --info [PLUGIN.so]\n"
                     "       " +
                     program + " --list-programs [options]\n       " + program +
                     " --snapshot OUT.png [--page 2] [options]\noptions:\n";
  for (const OptionSpec& option : kOptions) {
    std::string left = std::string("  ") + option.name;
    if (option.valueName) left += std::string(" ") + option.valueName;
    // Pads the left column so the help texts line up. The longest row now, --channel-program with
    // its placeholder, takes 30 of the 32 characters; a longer one would not be cut, only its help
    // text would shift right.
    if (left.size() < 32) left.resize(32, ' ');
    text += left + " " + option.help + "\n";
  }
  return text;
}
