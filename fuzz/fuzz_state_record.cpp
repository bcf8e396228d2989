// Bytes as a module state record, read the way a container reads one: through the bound that
// cuts the record's size word to the bytes present. Reading must never leave the given bytes
// (the input is copied into a heap block of exactly its size, so the sanitizers catch a single
// byte too far), and whatever it read must write out again as a record that reads back to the
// very same record.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "modules/ParamTable.h"
#include "modules/TypeTag.h"
#include "plugin/RecordBounds.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

const char* const kOlderChoke[] = {"0  X  P  N  1  2  3  4  xxx", nullptr};

// One parameter of every kind, and one never defined, in two sets.
std::unique_ptr<ParamTable> makeTable() {
  auto table = std::make_unique<ParamTable>(typeTag("FUZZ"), 2, 11);
  ParamDesc* row = table->row(0);
  row[0].defineNumeric("Version", "", 0.0f, 200, 9900, 2, 200, 0);
  row[1].defineOnOff("On/Off", 1);
  row[2].defineList("Choke", "", 0, 8, 3, 0, " - me prvnxt 1  2  3  4  5 ", kOlderChoke);
  row[3].defineMidiChannel("Channel", 0, 16, 16);
  row[4].defineNote("Trigger", 0, 127, 0, 36);
  row[5].defineDecibel("Level", -60, 12, 0);
  row[6].defineText("Path", false, false, "");
  row[7].defineFloatArray("Table", 5);
  row[8].definePan("Pan");
  // row[9] stays of kind None
  row[10].defineNumeric("Cutoff", "Hz", 4.0f, 0, 10000, 1, 5000, 0);
  table->finalize();
  return table;
}

std::vector<uint8_t> written(const ParamTable& table, int32_t set) {
  std::vector<uint8_t> bytes(static_cast<size_t>(table.stateSize(set)));
  check(table.writeState(bytes.data(), bytes.size(), set) == static_cast<int32_t>(bytes.size()));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  auto table = makeTable();
  const int32_t recordSize = RecordBounds::sizeWithin(bytes.get(), size);
  check(recordSize >= 0 && static_cast<size_t>(recordSize) <= size);
  if (recordSize > 0) check(table->readState(bytes.get(), recordSize, 1) == recordSize);

  const std::vector<uint8_t> first = written(*table, 1);
  auto again = makeTable();
  check(again->readState(first.data(), static_cast<int32_t>(first.size()), 1) ==
        static_cast<int32_t>(first.size()));
  check(written(*again, 1) == first);
  return 0;
}
