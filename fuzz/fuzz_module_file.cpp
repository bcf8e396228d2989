// MOD module files: the bytes are the file's content, loaded into a module with one parameter of
// every kind as the module-file command loads one. The same bytes also go through the in-memory
// loader from a heap block of exactly their size, so the sanitizers catch a single byte read too
// far. Both loaders must agree; a refused file leaves the module exactly as it was, the load lock
// is always released, and what a load leaves writes out as a record that reads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "modules/ModuleBase.h"
#include "modules/TypeTag.h"
#include "platform/TempFolder.h"
#include "plugin/ModuleFiles.h"

namespace {

using fuzzsupport::writeFile;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

const char* const kOlderChoke[] = {"0  X  P  N  1  2  3  4  xxx", nullptr};

class EveryKindModule : public ModuleBase {
 public:
  enum { kVersion, kOn, kChoke, kChannel, kTrigger, kLevel, kPath, kTable, kPan, kNone, kCount };
  uint32_t typeTag() const override { return ::typeTag("FUZZ"); }
  void buildTable(ParamTable** cell, int32_t instruments) override {
    if (!adoptTable(cell, instruments, kCount)) return;
    ParamDesc* row = table_->row(0);
    // clang-format off
    row[kVersion].defineNumeric    ("Version", "", 0.0f, 200, 9900, 2, 200, 0);
    row[kOn]     .defineOnOff      ("On/Off", 1);
    row[kChoke]  .defineList       ("Choke", "", 0, 8, 3, 0, " - me prvnxt 1  2  3  4  5 ",
                                    kOlderChoke);
    row[kChannel].defineMidiChannel("Channel", 0, 16, 16);
    row[kTrigger].defineNote       ("Trigger", 0, 127, 0, 36);
    row[kLevel]  .defineDecibel    ("Level", -60, 12, 0);
    row[kPath]   .defineText       ("Path", false, false, "");
    row[kTable]  .defineFloatArray ("Table", 5);
    row[kPan]    .definePan        ("Pan");
    // row[kNone] stays of kind None
    // clang-format on
    table_->finalize();
  }
  // A module in a state of its own: loads must be seen to change it, refusals to keep it.
  void setDistinctValues(int32_t instrument) {
    setValue(instrument, kVersion, 310);
    setValue(instrument, kChoke, 5);
    setText(instrument, kPath, "/home/ann/kept.fxp");
    table()->at(instrument, kTable).setFloatAt(2, 0.5f);
  }
  std::vector<uint8_t> record(int32_t instrument) const {
    std::vector<uint8_t> bytes(static_cast<size_t>(table()->stateSize(instrument)));
    check(table()->writeState(bytes.data(), bytes.size(), instrument) ==
          static_cast<int32_t>(bytes.size()));
    return bytes;
  }
};

struct CountingOwner : ModuleFiles::Owner {
  void holdAudioForLoad(int32_t) override { ++depth; }
  void releaseAudioAfterLoad() override { --depth; }
  void moduleValuesChanged(int32_t) override { check(depth == 1); }
  void refreshModuleEditor() override { check(depth == 0); }
  int depth = 0;
};

struct Loaded {
  Loaded() {
    module.buildTable(&cell, 2);
    module.setDistinctValues(1);
  }
  ParamTable* cell = nullptr;  // owned by the module
  EveryKindModule module;
};

struct Fixture {
  Fixture() {
    // One file per process, rewritten for every input (parallel fuzzing jobs do not share it).
    path = platform::TempFolder::path() + "/orbex-fuzz-mod-" + std::to_string(getpid()) + ".MOD";
  }
  ~Fixture() { std::remove(path.c_str()); }
  CountingOwner owner;
  ModuleFiles files{owner, "Orbex"};
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  if (!writeFile(fixture.path, data, size)) return 0;

  Loaded fromFile;
  const std::vector<uint8_t> before = fromFile.module.record(1);
  const bool fileLoaded = fixture.files.loadFile(&fromFile.module, 1, fixture.path.c_str());
  check(fixture.owner.depth == 0);
  if (!fileLoaded) check(fromFile.module.record(1) == before);

  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  Loaded fromMemory;
  const bool memoryLoaded = fixture.files.loadRecord(&fromMemory.module, 1, bytes.get(), size);
  check(fixture.owner.depth == 0);
  check(memoryLoaded == fileLoaded);
  const std::vector<uint8_t> after = fromMemory.module.record(1);
  check(after == fromFile.module.record(1));

  // What was loaded is a record of the module again, and reading it back changes nothing.
  Loaded again;
  check(fixture.files.loadRecord(&again.module, 1, after.data(), after.size()));
  check(again.module.record(1) == after);
  return 0;
}
