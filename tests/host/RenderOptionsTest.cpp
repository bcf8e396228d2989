// The orbex-render command line: every option in both spellings, and the one-line errors.
#include <gtest/gtest.h>

#include "host/lib/RenderOptions.h"

namespace {

// Puts the program name first, as main would receive it. The pointers lead into words, which is
// gone once this returns, so whatever options keeps must be a copy.
bool parse(std::vector<std::string> words, RenderOptions& options, std::string& error) {
  std::vector<const char*> argv{"orbex-render"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  return parseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(RenderOptions, DefaultsAndEveryOption) {
  RenderOptions defaults;
  std::string error;
  ASSERT_TRUE(parse({"song.mid", "out.wav"}, defaults, error)) << error;
  // Only the two file names were given, so these are the values that a plain render uses.
  EXPECT_EQ(defaults.sampleRate, 44100);
  EXPECT_EQ(defaults.blockSize, 512);
  EXPECT_EQ(defaults.tailSeconds, 2.0);
  EXPECT_EQ(defaults.format, WavFormat::kPcm24);
  EXPECT_TRUE(defaults.pluginPath.empty());
  EXPECT_EQ(defaults.positional, (std::vector<std::string>{"song.mid", "out.wav"}));

  RenderOptions options;
  // Mixes "--name value" with "--name=value". After "--" nothing is an option any more, so "--odd
  // name.wav" ends up among the file names.
  ASSERT_TRUE(
      parse({"--rate", "48000", "--block=64", "--tail", "0.5", "--format", "float", "--plugin",
             "x.so", "--param", "Filter Cutoff=0.25", "--param=A=B=1", "--bank-chunk", "in.bank",
             "--save-chunk=out.bank", "song.mid", "--", "--odd name.wav"},
            options, error))
      << error;
  EXPECT_EQ(options.sampleRate, 48000);
  EXPECT_EQ(options.blockSize, 64);
  EXPECT_EQ(options.tailSeconds, 0.5);
  EXPECT_EQ(options.format, WavFormat::kFloat32);
  EXPECT_EQ(options.pluginPath, "x.so");
  ASSERT_EQ(options.params.size(), 2u);
  EXPECT_EQ(options.params[0].name, "Filter Cutoff");
  // 0.25, like the other fractions here, is exact in binary, so plain equality holds.
  EXPECT_EQ(options.params[0].value, 0.25f);
  EXPECT_EQ(options.params[1].name, "A=B");  // the value follows the last '='
  EXPECT_EQ(options.params[1].value, 1.0f);
  EXPECT_EQ(options.bankChunkPath, "in.bank");
  EXPECT_EQ(options.saveChunkPath, "out.bank");
  EXPECT_EQ(options.positional, (std::vector<std::string>{"song.mid", "--odd name.wav"}));

  RenderOptions modes;
  // No file names here, yet parsing succeeds: their number is not the parser's concern, and
  // neither is the mix of modes.
  ASSERT_TRUE(parse({"--info", "--list-programs", "-h", "--format", "16"}, modes, error));
  EXPECT_TRUE(modes.info && modes.listPrograms && modes.help);
  EXPECT_EQ(modes.format, WavFormat::kPcm16);
}

TEST(RenderOptions, BadLinesGiveOneLineErrors) {
  // "--rate" with nothing after it lacks a value, while "--rate=" has an empty one, and the two
  // get different messages. 1000 is a whole number but out of range, and the long block size does
  // not fit in 64 bits. "nan" fails every comparison with a limit, and 1e999 overflows a double to
  // infinity, so neither may slip through as a tail length.
  const struct {
    std::vector<std::string> words;
    const char* reason;
  } cases[] = {
      {{"--loud"}, "unknown option --loud"},
      {{"--rate"}, "needs a value"},
      {{"--rate", "44100x"}, "bad sample rate"},
      {{"--rate", "1000"}, "bad sample rate"},
      {{"--rate", "44100.5"}, "bad sample rate"},
      {{"--rate="}, "bad sample rate"},
      {{"--block", "0"}, "bad block size"},
      {{"--block", "99999999999999999999"}, "bad block size"},
      {{"--tail", "-1"}, "bad tail length"},
      {{"--tail", "nan"}, "bad tail length"},
      {{"--tail", "1e999"}, "bad tail length"},
      {{"--format", "32"}, "bad WAV format"},
      {{"--param", "Cutoff"}, "bad parameter setting"},
      {{"--param", "=0.5"}, "bad parameter setting"},
      {{"--param", "Cutoff=1.5"}, "bad parameter setting"},
      {{"--param", "Cutoff="}, "bad parameter setting"},
      {{"--info=yes"}, "takes no value"},
      {{"--plugin="}, "empty plug-in path"},
  };
  for (const auto& c : cases) {
    // Shows just the first word; the message printed on failure tells apart the cases that share
    // an option.
    SCOPED_TRACE(c.words[0]);
    RenderOptions options;
    std::string error;
    EXPECT_FALSE(parse(c.words, options, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // The error text carries no newline of its own, which lets the program print it as a single
    // line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(RenderOptions, UsageListsEveryOption) {
  std::string usage = renderUsage("orbex-render");
  // The list is written by hand, so a new option is checked only once its name is added here.
  for (const char* option : {"--info", "--list-programs", "--plugin", "--rate", "--block", "--tail",
                             "--format", "--param", "--bank-chunk", "--save-chunk"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
