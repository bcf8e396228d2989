// orbex-render as a program: bad input of every kind ends with one line on standard error and
// status 2; good runs print reports, write WAV files in each format and round-trip chunks.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "HostTestSupport.h"
#include "vst/FxpHeader.h"

namespace {

using hosttest::MidiBuilder;
using hosttest::ProcessResult;

// Hands back the exit status and the two output streams as separate fields, so a test can demand
// silence on one and text on the other. The interrupt test does not use it, because it needs the
// child's process id while the render is still going.
ProcessResult run(const std::vector<std::string>& arguments) {
  return hosttest::runProgram(hosttest::renderPath(), arguments);
}

// Only builds a path and creates nothing, so the tests can also use it to name files that must be
// absent.
std::string file(const std::string& name) {
  return hosttest::scratchFolder() + "/" + name;
}

// A one-second song: a chord on two tracks at 120 BPM.
std::string goodSong() {
  // The lambda runs on the first call only, so the song is written once per test process and every
  // later caller shares the path. A run that overwrote it would spoil it for the tests that
  // follow.
  static std::string path = [] {
    MidiBuilder song(1, 2, 480);
    // 500000 µs per quarter note at 480 ticks each makes the 960 ticks of the next track two
    // quarters, which is exactly one second.
    song.track().tempo(0, 500000).endOfTrack();
    // The second and fourth events leave out the status byte (running status): {64, 100} is still
    // a note-on under 0x90, and {64, 0} a note-off under 0x80.
    song.track()
        .event(0, {0x90, 60, 100})
        .event(0, {64, 100})
        .event(960, {0x80, 60, 0})
        .event(0, {64, 0})
        .endOfTrack();
    std::string target = file("chord.mid");
    hosttest::writeFile(target, song.bytes());
    return target;
  }();
  return path;
}

// The peak level of the summary line, in dBFS.
double summaryPeak(const std::string& summary) {
  // Skips the five characters of "peak " and lets strtod stop at the first character that is not
  // part of the number. Without that word the result is 999, far from any expected level, so the
  // caller's EXPECT_NEAR fails.
  size_t at = summary.find("peak ");
  return at == std::string::npos ? 999.0 : strtod(summary.c_str() + at + 5, nullptr);
}

// Two notes at velocity 100 of the test instrument: 2 × 0.2 × 100/127.
const double kChordPeakDb = 20.0 * std::log10(0.4 * 100 / 127);

// The first newline must also be the last character, which means exactly one line. On empty text
// both sides of that comparison would be npos and agree, so it is the prefix check that catches a
// program that says nothing.
void expectBadInput(const ProcessResult& result) {
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err.rfind("orbex-render: ", 0), 0u) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
}

TEST(RenderCli, BadInputEndsWithOneLineAndStatusTwo) {
  const std::string synth = hosttest::testSynthPath();
  const std::string out = file("never.wav");
  hosttest::writeFile(file("notes.txt"), {'n', 'o', 't', 'e', 's', '\n'});
  std::vector<uint8_t> cut = [] {
    MidiBuilder song(0, 1, 480);
    song.track().event(0, {0x90, 60, 100}).event(480, {0x80, 60, 0}).endOfTrack();
    return song.bytes();
  }();
  // Takes bytes off the end of the track without touching the length in its chunk header, so the
  // header promises more than the file holds.
  cut.resize(cut.size() - 3);
  hosttest::writeFile(file("cut.mid"), cut);
  // Two different refusals: these five bytes reach the plug-in, which must turn them down, while
  // the empty file is reported as empty.
  hosttest::writeFile(file("garbage.bank"), {1, 2, 3, 4, 5});
  hosttest::writeFile(file("empty.bank"), {});

  // The reason is a fragment that has to occur in the message, so the wording around it may
  // change. The bad-option cases name no plug-in and must still be answered with the complaint
  // about the option.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {"no arguments", {}, "expected SONG.mid OUT.wav"},
      {"one file", {goodSong()}, "expected SONG.mid OUT.wav"},
      {"unknown option", {"--loud", goodSong(), out}, "unknown option --loud"},
      {"bad rate", {"--rate", "fast", goodSong(), out}, "bad sample rate"},
      {"bad block", {"--block", "-5", goodSong(), out}, "bad block size"},
      {"bad tail", {"--tail", "forever", goodSong(), out}, "bad tail length"},
      {"bad format", {"--format", "8", goodSong(), out}, "bad WAV format"},
      {"missing song", {"--plugin", synth, file("absent.mid"), out}, "cannot open"},
      {"not a MIDI file", {"--plugin", synth, file("notes.txt"), out}, "not a MIDI file"},
      {"truncated chunk", {"--plugin", synth, file("cut.mid"), out}, "truncated chunk"},
      {"missing plug-in", {"--plugin", file("absent.so"), goodSong(), out}, "no plug-in file"},
      {"plug-in not a library", {"--info", file("notes.txt")}, "cannot load"},
      {"unknown parameter",
       {"--plugin", synth, "--param", "Volume=0.5", goodSong(), out},
       "no parameter named 'Volume'"},
      {"refused chunk",
       {"--plugin", synth, "--bank-chunk", file("garbage.bank"), goodSong(), out},
       "refused the bank chunk"},
      {"empty chunk",
       {"--plugin", synth, "--bank-chunk", file("empty.bank"), goodSong(), out},
       "is empty"},
      {"missing chunk",
       {"--plugin", synth, "--bank-chunk", file("absent.bank"), goodSong(), out},
       "cannot open"},
      {"two plug-ins for info", {"--plugin", synth, "--info", synth}, "either"},
  };
  for (const auto& c : cases) {
    // The checks sit in a shared helper and would fail at the same place for every case; the trace
    // adds the case's name to the message.
    SCOPED_TRACE(c.name);
    ProcessResult result = run(c.arguments);
    expectBadInput(result);
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
}

TEST(RenderCli, InfoPrintsNamesCountsIdAndEveryParameter) {
  ProcessResult result = run({"--info", hosttest::testSynthPath()});
  ASSERT_EQ(result.status, 0) << result.err;
  // The ID is the four characters read as one big-endian number: 'OxTs' is 0x4F785473, or
  // 1333286003. The flags are 0x10 (replacing) + 0x20 (program chunks) + 0x100 (synth) = 0x130.
  for (const char* line :
       {"Effect name:    Orbex Test Synth", "Vendor:         Orbex", "Vendor version: 100",
        "Category:       2 (synth)", "Unique ID:      'OxTs' (1333286003)",
        "Flags:          0x00000130 (replacing, program-chunks, synth)", "Programs:       4",
        "Parameters:     5", "Inputs:         0", "Outputs:        2", "    0  Gain",
        "    1  Pitch", "    4  Events"})
    EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
}

TEST(RenderCli, RendersEachWavFormat) {
  const struct {
    const char* format;
    int subtype;
  } formats[] = {{"16", SF_FORMAT_PCM_16}, {"24", SF_FORMAT_PCM_24}, {"float", SF_FORMAT_FLOAT}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    std::string out = file(std::string("chord-") + f.format + ".wav");
    // Rate and block size are chosen apart from the defaults, and the length is no multiple of the
    // block: 33076 frames are 330 blocks of 100 and a last one of 76.
    ProcessResult result = run({"--plugin", hosttest::testSynthPath(), "--rate", "22050", "--block",
                                "100", "--tail", "0.5", "--format", f.format, goodSong(), out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;  // no progress bar without a terminal
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
    // One second of song and the 0.5 s tail.
    EXPECT_NE(result.out.find("1.50 s"), std::string::npos) << result.out;
    // 0.4 × 100/127 is about 0.315, or -10.0 dBFS.
    EXPECT_NEAR(summaryPeak(result.out), kChordPeakDb, 0.15) << result.out;
    EXPECT_NE(result.out.find("realtime"), std::string::npos) << result.out;

    // libsndfile wants the format field to be zero when it opens a file for reading, hence the
    // braces.
    SF_INFO info{};
    SNDFILE* wav = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(info.samplerate, 22050);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, f.subtype);
    EXPECT_EQ(info.frames, 22050 + 1 + 11025);  // song, the end frame, tail
    // Samples are interleaved, so two channels need two floats per frame.
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(wav, frames.data(), info.frames);
    sf_close(wav);
    float peak = 0.0f;
    // The first 22050 frames are the second in which the chord sounds; the index counts both
    // channels.
    for (size_t i = 0; i < 22050 * 2; ++i) peak = std::max(peak, std::fabs(frames[i]));
    EXPECT_NEAR(peak, 0.4f * 100 / 127, 0.01f);
    // The note-offs fall on frame 22050, and from there on the output must be exactly zero, not
    // just quiet. ASSERT stops at the first bad sample instead of reporting thousands.
    for (size_t i = 22050 * 2; i < frames.size(); ++i) ASSERT_EQ(frames[i], 0.0f) << i;
  }
}

TEST(RenderCli, ChunksRoundTripThroughFiles) {
  const std::string synth = hosttest::testSynthPath();
  const std::string bank = file("quiet.bank");
  // Saving a chunk needs no song and no output file.
  ProcessResult saved = run({"--plugin", synth, "--param", "Gain=0.5", "--save-chunk", bank});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // No --param this time, so the lowered gain can only come from the bank file.
  ProcessResult info = run({"--plugin", synth, "--bank-chunk", bank, "--info"});
  ASSERT_EQ(info.status, 0) << info.err;
  // A gain of 0.5 is 20 × log10(0.5) = -6.02 dB, shown with one decimal.
  EXPECT_NE(info.out.find("    0  Gain                     dB         -6.0"), std::string::npos)
      << info.out;
  ProcessResult rendered =
      run({"--plugin", synth, "--bank-chunk", bank, "--tail", "0", goodSong(), file("quiet.wav")});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  // The chord's -10.03 dBFS drops by the same 6.02 dB to about -16.05.
  EXPECT_NEAR(summaryPeak(rendered.out), kChordPeakDb - 6.02, 0.15) << rendered.out;
}

// A file that cannot be opened reads as an empty string, not as an error, so callers that compare
// two files must also make sure there was something to compare.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files of the scratch folder whose names start with prefix.
size_t countStartingWith(const std::string& prefix) {
  size_t count = 0;
  // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
  for (const auto& entry : std::filesystem::directory_iterator(hosttest::scratchFolder()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
  return count;
}

// A program loaded from a file and saved again carries the same chunk: only the name field
// differs, since it is the plug-in's name of the program, as hosts name the files they save.
TEST(RenderCli, ASavedProgramIsTheLoadedOneInAnFxpFile) {
  const std::string factory = std::filesystem::path(ORBEX_PLUGIN_PATH).parent_path().string() +
                              "/OrbexFx/DemoFx/Bass/Finger Bass.fxp";
  const std::string saved = file("saved.fxp");
  ProcessResult result =
      run({"--plugin", ORBEX_PLUGIN_PATH, "--program", factory, "--save-program", saved});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string original = readText(factory);
  const std::string copy = readText(saved);
  ASSERT_EQ(copy.size(), original.size());
  // Keeps the offsets below inside the string, since compare throws when its position lies past
  // the end. It also rules out two unreadable files passing as equal because both are empty.
  ASSERT_GT(original.size(), FxpHeader::kSize);
  // These two comparisons cover everything before the name field and everything from the chunk
  // size to the end of the file, leaving out just the name between them.
  EXPECT_TRUE(copy.compare(0, FxpHeader::kNameOffset, original, 0, FxpHeader::kNameOffset) == 0);
  EXPECT_TRUE(copy.compare(FxpHeader::kChunkSizeOffset, std::string::npos, original,
                           FxpHeader::kChunkSizeOffset) == 0);

  // The test instrument keeps no chunks.
  ProcessResult chunkless =
      run({"--plugin", hosttest::testSynthPath(), "--save-program", file("none.fxp")});
  // Status 1, not 2: the command line is well formed, but the plug-in cannot deliver what it asks
  // for.
  EXPECT_EQ(chunkless.status, 1);
  EXPECT_NE(chunkless.err.find("no program chunk"), std::string::npos) << chunkless.err;
}

// The bass's oscillators start at random phases: unseeded, no two renders of it are the same.
TEST(RenderCli, ASeededRenderRepeatsSampleForSample) {
  const std::string bass = std::filesystem::path(ORBEX_PLUGIN_PATH).parent_path().string() +
                           "/OrbexFx/DemoFx/Bass/Finger Bass.fxp";
  auto render = [&](const std::string& seed, const std::string& name) {
    ProcessResult result = run({"--plugin", ORBEX_PLUGIN_PATH, "--program", bass, "--seed", seed,
                                "--format", "float", "--tail", "0.2", goodSong(), file(name)});
    // An ASSERT would not compile here, because it returns without a value and this lambda returns
    // a string.
    EXPECT_EQ(result.status, 0) << result.err;
    // From the sample data on: a float file's PEAK chunk holds the second it was written.
    const std::string wav = readText(file(name));
    const size_t data = wav.find("data");
    return data == std::string::npos ? wav : wav.substr(data);
  };
  const std::string first = render("7", "seed7-a.wav");
  // Two failed renders would both be empty and count as equal. A real one is far larger: 1.2 s at
  // 44100 Hz in 4-byte floats is over 211,000 bytes for a single channel.
  ASSERT_GT(first.size(), 44100u);
  EXPECT_TRUE(render("7", "seed7-b.wav") == first);
  // Another seed has to change the sound; otherwise a render that ignored the seed but happened to
  // be constant would pass.
  EXPECT_FALSE(render("8", "seed8.wav") == first);

  // A plug-in that does not know the request is not rendered as if seeded.
  expectBadInput(run(
      {"--plugin", hosttest::testSynthPath(), "--seed", "7", goodSong(), file("unseeded.wav")}));
  expectBadInput(run({"--plugin", ORBEX_PLUGIN_PATH, "--seed", "-1", "--info"}));
}

TEST(RenderCli, AnOutputThatIsAlsoAnInputIsRefusedBeforeAnythingIsWritten) {
  // One case names the plug-in as the output, so it works on a copy: should the refusal fail, the
  // library that the other tests load stays whole.
  const std::string synth = file("own-synth.so");
  std::filesystem::copy_file(hosttest::testSynthPath(), synth,
                             std::filesystem::copy_options::overwrite_existing);
  hosttest::writeFile(file("some.fxp"), {'C', 'c', 'n', 'K'});
  hosttest::writeFile(file("some.bank"), {'O', 'x', 'T', 'B'});
  // create_symlink throws if the name is left over from an earlier run, while remove does not mind
  // a missing file.
  std::filesystem::remove(file("song-link.mid"));
  std::filesystem::create_symlink(goodSong(), file("song-link.mid"));
  // Needed to leave the scratch folder and enter it again, which gives a path that differs as text
  // but leads to the same song.
  const std::string folderName = std::filesystem::path(hosttest::scratchFolder()).filename();
  // The last case differs from the rest: saved.bank is itself an output and is not created
  // beforehand, so the clash has to be found without an existing file.
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string output;
    const char* role;
  } cases[] = {
      {"the song", {}, goodSong(), "the MIDI file"},
      {"the song through a link", {}, file("song-link.mid"), "the MIDI file"},
      {"the song spelled otherwise",
       {},
       file("../" + folderName + "/./chord.mid"),
       "the MIDI file"},
      {"the plug-in", {}, synth, "the plug-in"},
      {"the program", {"--program", file("some.fxp")}, file("some.fxp"), "the program file"},
      {"a channel's program",
       {"--channel-program", "3=" + file("some.fxp")},
       file("some.fxp"),
       "the program file of channel 3"},
      {"the bank chunk",
       {"--bank-chunk", file("some.bank")},
       file("some.bank"),
       "the bank chunk file"},
      {"the chunk to save",
       {"--save-chunk", file("saved.bank")},
       file("saved.bank"),
       "the --save-chunk file"},
  };
  const std::string song = readText(goodSong());
  const std::string plugin = readText(synth);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"--plugin", synth};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {goodSong(), c.output});
    ProcessResult result = run(arguments);
    expectBadInput(result);
    EXPECT_NE(result.err.find(std::string("is ") + c.role), std::string::npos) << result.err;
  }
  // The refusals alone do not show that the files were spared, so the contents are compared with
  // what was read before the runs.
  EXPECT_EQ(readText(goodSong()), song);
  EXPECT_EQ(readText(synth), plugin);
  EXPECT_EQ(readText(file("some.fxp")), "CcnK");
  EXPECT_EQ(readText(file("some.bank")), "OxTB");
  EXPECT_FALSE(std::filesystem::exists(file("saved.bank")));
}

TEST(RenderCli, AFolderAsTheOutputIsNamedAFolder) {
  ProcessResult result =
      run({"--plugin", hosttest::testSynthPath(), goodSong(), hosttest::scratchFolder()});
  // A folder as output gives status 1, so expectBadInput does not fit and the one-line rule is
  // checked separately.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("is a folder"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

// The kernel refuses writes past a file size limit (EFBIG) as a full disk refuses them; the
// limit is set in a child that runs orbex-render, which inherits it.
TEST(RenderCli, AFailedWriteLeavesNoWavFile) {
  // Expectations that fail in the child would not reach the parent's test result, so the child
  // reports through its exit code: 90 for a limit that was not set, 91 for wrong output, otherwise
  // the program's own status.
  pid_t child = fork();
  if (child == 0) {
    // 16 KiB is soon used up: three seconds of stereo floats at 44100 Hz take about a megabyte.
    rlimit limit{16 << 10, 16 << 10};
    // By default this signal kills the process that exceeds the limit. Ignored signals stay
    // ignored across exec, so the write in orbex-render fails with an error it can report.
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(90);
    ProcessResult result = run({"--plugin", hosttest::testSynthPath(), "--format", "float",
                                goodSong(), file("cut-short.wav")});
    bool oneLine = !result.err.empty() && result.err.find('\n') == result.err.size() - 1;
    _exit(oneLine && result.out.empty() ? result.status : 91);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The prefix also catches a temporary whose name begins with that of the output.
  EXPECT_EQ(countStartingWith("cut-short.wav"), 0u);
}

// Ctrl-C in the middle of a long render (block size 1 keeps it slow): the temporary goes.
TEST(RenderCli, AnInterruptedRenderLeavesNoWavFile) {
  const std::string out = file("interrupted.wav");
  const std::string errors = file("interrupted.txt");
  // 601 seconds at 8000 Hz in blocks of one frame come to about 4.8 million blocks.
  std::vector<std::string> arguments = {hosttest::renderPath(),
                                        "--plugin",
                                        hosttest::testSynthPath(),
                                        "--rate",
                                        "8000",
                                        "--block",
                                        "1",
                                        "--tail",
                                        "600",
                                        "--format",
                                        "16",
                                        goodSong(),
                                        out};
  pid_t child = fork();
  if (child == 0) {
    // Sends the program's messages to a file that the parent reads after the exit.
    FILE* sink = freopen(errors.c_str(), "w", stderr);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // execv returns only on failure, so 127 means that the program never ran.
    if (sink) execv(argv[0], argv.data());
    _exit(127);
  }
  bool started = false;
  for (int wait = 0; wait < 1000 && !started; ++wait) {
    // The final dot matters: it matches the temporary, which has a suffix, and not the finished
    // file. The loop waits up to 1000 × 10 ms, or ten seconds.
    started = countStartingWith("interrupted.wav.") > 0;
    if (!started) usleep(10000);
  }
  // Sent even if no temporary turned up, so that waitpid is not left waiting for the whole render;
  // the assertion on started comes after the child is reaped.
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(started);
  // A program killed by the signal itself would not count as exited, so this demands that it
  // catches SIGINT and ends by its own exit.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(readText(errors), "orbex-render: interrupted; no WAV file written\n");
  EXPECT_EQ(countStartingWith("interrupted.wav"), 0u);
}

TEST(RenderCli, ListsProgramsAndHelps) {
  ProcessResult programs = run({"--plugin", hosttest::testSynthPath(), "--list-programs"});
  ASSERT_EQ(programs.status, 0) << programs.err;
  EXPECT_EQ(programs.out, "   0  Sine 1\n   1  Sine 2\n   2  Sine 3\n   3  Sine 4\n");
  // Help needs neither plug-in nor files and succeeds, whereas an empty command line ends with
  // status 2.
  ProcessResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: orbex-render"), std::string::npos);
}

}  // namespace
