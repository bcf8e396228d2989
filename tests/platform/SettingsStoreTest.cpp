/*
 * Exercises the settings store on disk, where values written through one SettingsStore must be
 * readable by another object or process. The fixture points ORBEX_CONFIG_HOME at a scratch folder,
 * so its tests work on a file named registry there, with registry.lock for writers,
 * registry.damaged for a rejected file and registry.tmp- names for writes in progress beside it.
 * Many tests prepare such a file by hand, or fork a child that writes, hangs or is killed, and
 * then check from the parent what is left. The code relies on POSIX calls such as fork, flock and
 * waitpid.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/ScratchFolder.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsStore.h"

namespace {

using platform::SettingsFile;
using platform::SettingsStore;
using platform::SettingsValue;
using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;

// Gives an empty string for a file that is missing, so a comparison with "" could not tell the two
// apart.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the caller's next line reads it.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs `work` in a child process and returns its exit status; with errorPath, the child's
// standard error goes to that file (and the child's once-per-process notices start afresh).
template <typename Work>
int inChild(const Work& work, const std::string& errorPath = "") {
  // The child inherits the environment set by the fixture and so finds the same scratch folder. It
  // must leave through _exit: returning from here would run the rest of the test twice and let the
  // child's copy of the fixture delete the folder under the parent.
  pid_t child = fork();
  if (child == 0) {
    if (!errorPath.empty()) {
      int fd = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // 99 sets a failed redirection apart from the 0 or 1 that the work passed in by these tests
      // returns.
      if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(99);
    }
    _exit(work());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives -1, which no real exit status can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts line ends, so a last line without one is not included.
size_t lineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  // The order of these members matters. The folder must exist before configHome takes its path,
  // and the variable must be set before the store is built. On the way out the variable is
  // restored before the folder is removed.
  ScratchFolder scratch;
  ScopedEnvironment configHome{"ORBEX_CONFIG_HOME", scratch.path()};
  SettingsStore store;
  std::string file() const { return scratch / "registry"; }
};

TEST_F(SettingsStoreTest, ValuesSurviveANewStoreAndAnotherProcess) {
  ASSERT_TRUE(store.writeString("OrbexLoadPresetPath0", "/home/ann/presets/Bass.fxp"));
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", 1));
  ASSERT_TRUE(store.writeNumber("OrbexMonoOuts", 0));
  // The smallest int32_t, written as a subtraction because the literal 2147483648 does not fit in
  // an int.
  ASSERT_TRUE(store.writeNumber("Negative", -2147483647 - 1));
  EXPECT_EQ(store.filePath(), file());

  // The child reports through its exit status, since a failed EXPECT in a forked copy would not be
  // counted in the parent.
  int status = inChild([] {
    SettingsStore fresh;
    std::string text;
    int32_t stereo = -1, mono = -1, negative = 0;
    bool good = fresh.readString("OrbexLoadPresetPath0", text) &&
                text == "/home/ann/presets/Bass.fxp" &&
                fresh.readNumber("OrbexStereoOuts", stereo) && stereo == 1 &&
                fresh.readNumber("OrbexMonoOuts", mono) && mono == 0 &&
                fresh.readNumber("Negative", negative) && negative == -2147483647 - 1;
    // A value written here must reach the parent too.
    return good && fresh.writeString("FromChild", "yes") ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  std::string text;
  EXPECT_TRUE(SettingsStore().readString("FromChild", text));
  EXPECT_EQ(text, "yes");
}

TEST_F(SettingsStoreTest, AnyBytesSurviveInNamesAndValuesAndEachValueKeepsOneLine) {
  std::string everyByte;
  // Starts at 1; the zero byte comes with the next statement, where the explicit length 5 is
  // needed because a plain literal would end at the zero.
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  everyByte += std::string("\0tail", 5);
  const std::pair<std::string, std::string> cases[] = {
      {"Lines", "first\nsecond\r\nthird\n"},
      {"Percent %41 and spaces", " 100% sure "},
      {"Empty", ""},
      {"EveryByte", everyByte},
      {"Utf8 Ordner", "/home/jürgen/Klänge"},
      {"end", "end"},  // a value named like the closing line
  };
  // The values are all written before the first is read back, so one that disturbs a neighbour is
  // noticed as well.
  for (const auto& [name, value] : cases) ASSERT_TRUE(store.writeString(name, value)) << name;
  for (const auto& [name, value] : cases) {
    std::string read;
    ASSERT_TRUE(store.readString(name, read)) << name;
    EXPECT_EQ(read, value) << name;
  }
  // Six cases must give 3 + 6 = 9 line ends; a line end stored unescaped would raise the count.
  std::string bytes = readFile(file());
  // Header, key line, one line per value, end line.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 3 + static_cast<long>(std::size(cases)));
}

TEST_F(SettingsStoreTest, FileFormatIsExactlyAsDocumented) {
  ASSERT_TRUE(store.writeString("FileDialog", "/home/ann/a b"));
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", 1));
  ASSERT_TRUE(store.writeString("Odd Name%", "x\n%"));
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", -3));  // replaced in place
  // A space ends the name field, so in a name it becomes %20, while the value runs to the end of
  // the line and keeps its spaces. The percent sign is escaped in both.
  EXPECT_EQ(readFile(file()),
            "quirtel-registry 1\n"
            "key software\\quirtel\n"
            "string FileDialog /home/ann/a b\n"
            "number OrbexStereoOuts -3\n"
            "string Odd%20Name%25 x%0A%25\n"
            "end\n");
  struct stat info {};
  ASSERT_EQ(stat(file().c_str(), &info), 0);
  // The mask drops the file type, leaving the permission bits: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpellingTypesDoNotMix) {
  ASSERT_TRUE(store.writeString("OrbexECS", "0102"));
  ASSERT_TRUE(store.writeString("orbexecs", "0A0B"));
  std::string text;
  ASSERT_TRUE(store.readString("ORBEXECS", text));
  EXPECT_EQ(text, "0A0B");
  SettingsFile contents;
  ASSERT_TRUE(store.readAll(contents));
  // The write under another spelling replaced the value instead of adding a second one.
  ASSERT_EQ(contents.values().size(), 1u);
  EXPECT_EQ(contents.values()[0].name, "OrbexECS");

  ASSERT_TRUE(store.writeNumber("Count", 7));
  int32_t number = 0;
  // Asking for the wrong type fails like a missing name; nothing is converted.
  EXPECT_FALSE(store.readString("Count", text));
  EXPECT_FALSE(store.readNumber("OrbexECS", number));
  EXPECT_FALSE(store.readNumber("Missing", number));
  EXPECT_FALSE(store.writeString("", "no name"));
}

TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValuesEach = 150;
  // A writer waits for the lock by polling, so the other one pauses between writes as plug-in
  // instances do; without a pause a tight loop of writes could hold it past the wait's bound.
  auto writer = [](char tag) {
    return [tag] {
      SettingsStore own;
      for (int i = 0; i < kValuesEach; ++i) {
        std::string name = std::string(1, tag) + std::to_string(i);
        // Each round stores two values, such as number A0 and string A0s. The line end in the
        // string exercises the escaping under load too.
        if (!own.writeNumber(name, i) || !own.writeString(name + "s", name + "\nvalue")) return 1;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      return 0;
    };
  };
  pid_t children[2];
  const char tags[2] = {'A', 'B'};
  // Both children are started before either is waited for, so that their writes overlap.
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    if (children[c] == 0) _exit(writer(tags[c])());
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SettingsFile contents;
  ASSERT_TRUE(store.readAll(contents));
  // Two writers times 150 rounds times two values make 600. A store that saved from its own older
  // copy of the file would drop what the other process had added meanwhile, and the count would
  // fall short.
  EXPECT_EQ(contents.values().size(), 4u * kValuesEach);
  for (char tag : tags)
    for (int i = 0; i < kValuesEach; ++i) {
      std::string name = std::string(1, tag) + std::to_string(i);
      const SettingsValue* number = contents.find(name);
      const SettingsValue* text = contents.find(name + "s");
      ASSERT_TRUE(number && text) << name;
      EXPECT_EQ(number->number, i);
      EXPECT_EQ(text->text, name + "\nvalue");
    }
}

TEST_F(SettingsStoreTest, EveryCutOfAGoodFileReadsAsNoValues) {
  ASSERT_TRUE(store.writeString("OrbexSysGlo", "53595053"));
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", 1));
  const std::string good = readFile(file());
  // The longest cut lacks just the line end after the closing "end", and even that must be
  // refused: without it a reader cannot tell a finished file from a torn one.
  for (size_t length = 0; length < good.size(); ++length) {
    writeFile(file(), good.substr(0, length));
    std::string text;
    int32_t number = 0;
    EXPECT_FALSE(store.readString("OrbexSysGlo", text)) << "cut at " << length;
    EXPECT_FALSE(store.readNumber("OrbexStereoOuts", number)) << "cut at " << length;
  }
  // The same bytes uncut are accepted, so the failures above came from the cuts.
  writeFile(file(), good);
  int32_t number = 0;
  EXPECT_TRUE(store.readNumber("OrbexStereoOuts", number));
}

TEST_F(SettingsStoreTest, DamagedOrForeignFilesReadAsNoValues) {
  // Cases built on head start well and go wrong later, mostly beside a well-formed B, so finding B
  // would betray a reader that skips bad lines instead of refusing the whole file. The number
  // 2147483648 is one past the largest int32_t, and B and b clash because names ignore case.
  const std::string head = "quirtel-registry 1\nkey software\\quirtel\n";
  const std::pair<const char*, std::string> cases[] = {
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"foreign header", "quirtel-registry 2\nkey software\\quirtel\nnumber A 1\nend\n"},
      {"other key", "quirtel-registry 1\nkey software\\other\nnumber A 1\nend\n"},
      {"unknown type", head + "binary A 00\nnumber B 1\nend\n"},
      {"bad escape", head + "string A 50%\nnumber B 1\nend\n"},
      {"raw control byte", head + "string A a\tb\nnumber B 1\nend\n"},
      {"number too large", head + "number A 2147483648\nnumber B 1\nend\n"},
      {"number not decimal", head + "number A 0x10\nnumber B 1\nend\n"},
      {"missing value field", head + "number A\nnumber B 1\nend\n"},
      {"duplicate name", head + "number B 1\nnumber b 2\nend\n"},
      {"text after end", head + "number B 1\nend\nnumber C 1\n"},
      {"blank line", head + "number B 1\n\nend\n"},
      {"two carriage returns", head + "number B 1\r\r\nend\n"},
      {"line ends of carriage returns alone", "quirtel-registry 1\rkey software\\quirtel\rend\r"},
  };
  for (const auto& [label, bytes] : cases) {
    writeFile(file(), bytes);
    int32_t number = 0;
    EXPECT_FALSE(store.readNumber("B", number)) << label;
    SettingsFile contents;
    EXPECT_FALSE(store.readAll(contents)) << label;
    EXPECT_TRUE(contents.values().empty()) << label;
  }
  writeFile(file(), head + "number B 1\nend\n");  // the same lines, well formed
  int32_t number = 0;
  EXPECT_TRUE(store.readNumber("B", number));
  EXPECT_EQ(number, 1);
}

TEST_F(SettingsStoreTest, AFileWithWindowsLineEndsReadsEveryValue) {
  writeFile(file(),
            "quirtel-registry 1\r\nkey software\\quirtel\r\nstring FileDialog /home/ann/a b\r\n"
            "number OrbexStereoOuts 1\r\nstring Lines one%0D%0Atwo\n"  // one line ends in LF only
            "end\r\n");
  std::string text, lines;
  int32_t number = 0;
  EXPECT_TRUE(store.readString("FileDialog", text));
  EXPECT_EQ(text, "/home/ann/a b");
  EXPECT_TRUE(store.readNumber("OrbexStereoOuts", number));
  EXPECT_EQ(number, 1);
  EXPECT_TRUE(store.readString("Lines", lines));
  // The escaped pair %0D%0A belongs to the value and survives, while the raw carriage return
  // before a line end is dropped.
  EXPECT_EQ(lines, "one\r\ntwo");
  // A write keeps every value and writes LF line ends.
  ASSERT_TRUE(store.writeNumber("OrbexMonoOuts", 0));
  // Existing values keep their order, and the new one is added just before the end line.
  EXPECT_EQ(readFile(file()),
            "quirtel-registry 1\nkey software\\quirtel\nstring FileDialog /home/ann/a b\n"
            "number OrbexStereoOuts 1\nstring Lines one%0D%0Atwo\nnumber OrbexMonoOuts 0\nend\n");
  // Windows line ends do not count as damage, so nothing was set aside.
  EXPECT_FALSE(std::filesystem::exists(scratch / "registry.damaged"));
}

TEST_F(SettingsStoreTest, ADamagedFileIsReportedOnceAndKeptAside) {
  const std::string damaged = "quirtel-registry 1\nkey software\\quirtel\nnumber Kept 5\n";  // cut
  writeFile(file(), damaged);
  const std::string errors = scratch / "errors.txt";
  // Runs in a child because the notice is given once per process, and an earlier test may have
  // used up the one of this process.
  int status = inChild(
      [] {
        SettingsStore own;
        int32_t number = 0;
        bool good = !own.readNumber("Kept", number) && !own.readNumber("Kept", number);
        // The first write replaces the damaged file with a good one. The second must then leave
        // the copy set aside alone, which the last check of this test confirms.
        good = good && own.writeNumber("OrbexStereoOuts", 2) && own.writeNumber("OrbexMonoOuts", 0);
        return good && own.readNumber("OrbexStereoOuts", number) && number == 2 ? 0 : 1;
      },
      errors);
  EXPECT_EQ(status, 0);
  const std::string reported = readFile(errors);
  EXPECT_EQ(lineCount(reported), 1u) << reported;
  EXPECT_NE(reported.find("orbex: the settings file " + file() + " is damaged"), std::string::npos)
      << reported;
  EXPECT_EQ(readFile(scratch / "registry.damaged"), damaged);
}

TEST_F(SettingsStoreTest, WritingOverADamagedFileStartsAFreshOneAndKeepsTheOldAside) {
  const std::string damaged = "quirtel-registry 1\nkey software\\quirtel\nnumber Kept 5\n";  // cut
  writeFile(file(), damaged);
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", 2));
  SettingsFile contents;
  ASSERT_TRUE(store.readAll(contents));
  // Kept is not rescued, although its line was well formed: a damaged file counts as holding no
  // values.
  ASSERT_EQ(contents.values().size(), 1u);
  EXPECT_EQ(contents.values()[0].name, "OrbexStereoOuts");
  EXPECT_EQ(readFile(scratch / "registry.damaged"), damaged);
}

// A process that holds the lock and hangs: the holder takes it, says so through a pipe, and
// keeps it until the test closes the other pipe (or a minute passes).
class LockHolder {
 public:
  // If a pipe or the lock cannot be had, holding stays false, so a test must check it before
  // relying on the lock.
  explicit LockHolder(const std::string& lockPath) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    child = fork();
    if (child == 0) {
      // Should the parent never close its pipe, the alarm signal ends this process, and the system
      // then drops the lock.
      alarm(60);
      int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      // The child's own copy of the write end must go, or the read below would never see the end
      // of the pipe.
      close(release[1]);
      while (read(release[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    // Without this, a child that ends before it has the lock would leave the parent blocked: the
    // read below returns 0 only when no write end is open.
    close(ready[1]);
    close(release[0]);
    releaseFd = release[1];
    char byte = 0;
    holding = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~LockHolder() {
    // Closing comes first because it is what lets the child end; waiting first would last until
    // the alarm. A process forked while the holder exists inherits this descriptor, so it must
    // have ended by now too, or the pipe stays open.
    if (releaseFd >= 0) close(releaseFd);
    if (child > 0) waitpid(child, nullptr, 0);
  }
  bool holding = false;

 private:
  pid_t child = -1;
  int releaseFd = -1;
};

TEST_F(SettingsStoreTest, AWriteGivesUpOnALockHeldTooLongAndSaysSoOnce) {
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", 1));
  const std::string errors = scratch / "errors.txt";
  int status = 0;
  auto started = std::chrono::steady_clock::now();
  {
    // The inner block sets how long the lock is held: its end lets the holder go, so that the last
    // write of the test can succeed.
    LockHolder holder(scratch / "registry.lock");
    ASSERT_TRUE(holder.holding);
    // Two writes that give up after about 2 s each take some 4 s, well under both the 30 s limit
    // below and the holder's minute.
    status = inChild(
        [] {
          SettingsStore own;
          return !own.writeNumber("OrbexStereoOuts", 2) && !own.writeString("FileDialog", "/x") ? 0
                                                                                                : 1;
        },
        errors);
  }
  // The old wait lasted as long as the holder (here up to a minute); the give-up is 2 s a write.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(status, 0);
  int32_t number = 0;
  ASSERT_TRUE(store.readNumber("OrbexStereoOuts", number));
  // The failed write left the old value in place.
  EXPECT_EQ(number, 1);
  std::string text;
  EXPECT_FALSE(store.readString("FileDialog", text));
  const std::string reported = readFile(errors);
  // Two writes failed, yet the notice appears once.
  EXPECT_EQ(lineCount(reported), 1u) << reported;
  EXPECT_NE(reported.find("registry.lock is held by another program"), std::string::npos)
      << reported;
  // Once the holder is gone, writing works again.
  EXPECT_TRUE(store.writeNumber("OrbexStereoOuts", 3));
}

// A process id that no process has now: a child's, after it ended.
pid_t endedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  // Needed for more than tidiness: until it is waited for, an ended child remains as a zombie and
  // its id still counts as taken.
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(SettingsStoreTest, TemporariesOfWritersThatDiedGoAtTheNextWrite) {
  const std::string dead = std::to_string(endedProcess());
  const std::string live = std::to_string(getpid());
  // A leftover is removed when its name is registry.tmp-, the id of a process that is gone, a dash
  // and six characters. The suffix "short" has five, so that file stays.
  const struct {
    std::string name;
    bool stays;
  } files[] = {
      {"registry.tmp-" + dead + "-a1B2c3", false},
      {"registry.tmp-" + dead + "-XyZ987", false},
      {"registry.tmp-" + live + "-a1B2c3", true},  // a writer at work: this process
      {"registry.tmp-" + dead + "-short", true},   // not a name of ours
      {"registry.tmp-notes", true},
      {"registry.backup", true},
      {"other.tmp-" + dead + "-a1B2c3", true},  // another file's
  };
  for (const auto& f : files) writeFile(scratch / f.name, "quirtel-registry 1\n");
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", 1));
  for (const auto& f : files)
    EXPECT_EQ(std::filesystem::exists(scratch / f.name), f.stays) << f.name;
}

// Names in the folder, sorted.
std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted to make lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(SettingsStoreTest, WritersKilledMidWriteLeaveNoTemporaryAfterTheNextWrite) {
  // What a finished write leaves behind, in the sorted order that folderNames returns.
  const std::vector<std::string> clean = {"registry", "registry.lock"};
  int killsThatLeftOne = 0;
  // The counter hides the function of the same name, hence the ::kill below.
  for (int kill = 0; kill < 40; ++kill) {
    pid_t child = fork();
    if (child == 0) {
      SettingsStore own;
      // A large file keeps each write long, so that many kills land in one.
      own.writeString("Large", std::string(256 << 10, 'x'));
      // Has no end of its own: the child stops only when it is killed, and so never runs on into
      // the parent's test code.
      for (int i = 0;; ++i) own.writeNumber("Counter", i);
    }
    // The wait runs from 5 to 14 ms, so that kills land at different points of a write. SIGKILL
    // cannot be caught, so the writer has no chance to clean up.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + kill % 10));
    ::kill(child, SIGKILL);
    // Reaps the child, so that its id no longer belongs to a process when the next write looks for
    // leftovers.
    waitpid(child, nullptr, 0);
    if (folderNames(scratch.path()).size() > clean.size()) ++killsThatLeftOne;
  }
  // Guards the test itself: if no kill had left a temporary, the clean folder below would prove
  // nothing.
  EXPECT_GT(killsThatLeftOne, 0);  // about one kill in four lands in a write
  ASSERT_TRUE(store.writeNumber("OrbexStereoOuts", 1));
  EXPECT_EQ(folderNames(scratch.path()), clean);
  SettingsFile contents;
  EXPECT_TRUE(store.readAll(contents));  // and no kill left a torn file
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNotOverwritten) {
  // Unlike a damaged file, one that cannot be read at all must not be set aside or replaced, so
  // the write has to fail and leave the folder where it is.
  ASSERT_EQ(mkdir(file().c_str(), 0700), 0);  // a folder where the file belongs
  EXPECT_FALSE(store.writeNumber("OrbexStereoOuts", 1));
  struct stat info {};
  ASSERT_EQ(stat(file().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(SettingsStoreTest, WriteFailsWhenTheFolderCannotBeMade) {
  writeFile(scratch / "plain-file", "x");
  // A folder cannot be made beneath a plain file, so creating the path fails whatever the user's
  // rights are.
  ScopedEnvironment blocked("ORBEX_CONFIG_HOME", scratch / "plain-file/sub");
  // A new store is used because the fixture's was built before the variable changed.
  EXPECT_FALSE(SettingsStore().writeNumber("A", 1));
  int32_t number = 0;
  EXPECT_FALSE(SettingsStore().readNumber("A", number));
}

TEST(SettingsStoreFolder, OverrideThenConfigHomeThenHome) {
  ScratchFolder scratch;
  struct Case {
    std::optional<std::string> override, configHome, home;
    std::string expected;
  } cases[] = {
      {scratch / "over", scratch / "xdg", scratch.path(), scratch / "over"},
      {std::nullopt, scratch / "xdg", scratch.path(), scratch / "xdg/quirtel"},
      {std::string(), scratch / "xdg", scratch.path(), scratch / "xdg/quirtel"},
      {std::nullopt, std::string("relative/xdg"), scratch.path(), scratch / ".config/quirtel"},
      {std::nullopt, std::nullopt, scratch.path(), scratch / ".config/quirtel"},
  };
  // std::nullopt removes a variable and an empty string sets it to nothing; for the override both
  // fall through to the next choice. A relative XDG_CONFIG_HOME is passed over in favour of HOME.
  // The override is used as it stands, while the other two get quirtel, or .config/quirtel,
  // appended.
  for (const Case& c : cases) {
    ScopedEnvironment a("ORBEX_CONFIG_HOME", c.override);
    ScopedEnvironment b("XDG_CONFIG_HOME", c.configHome);
    ScopedEnvironment h("HOME", c.home);
    EXPECT_EQ(SettingsStore().folder(), c.expected);
  }
  // A folder given to the store wins over the environment; missing parents are created.
  ScopedEnvironment a("ORBEX_CONFIG_HOME", scratch / "over");
  SettingsStore fixed(scratch / "fixed/deeper");
  ASSERT_TRUE(fixed.writeNumber("A", 3));
  std::string bytes = readFile(scratch / "fixed/deeper/registry");
  EXPECT_NE(bytes.find("number A 3\n"), std::string::npos);
  int32_t number = 0;
  // A default store looks in the "over" folder and finds nothing, so the value went to the given
  // folder alone.
  EXPECT_FALSE(SettingsStore().readNumber("A", number));
}

}  // namespace
