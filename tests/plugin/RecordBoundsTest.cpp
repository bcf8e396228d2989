/*
 * Checks how a state record's claimed size is limited to the bytes really there, first by the size
 * function alone and then by reading a shortened record into a parameter table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "modules/ParamTable.h"
#include "modules/StateRecord.h"
#include "modules/TypeTag.h"
#include "plugin/RecordBounds.h"

namespace {

std::vector<uint8_t> header(uint32_t claimedSize) {
  std::vector<uint8_t> bytes(12, 0);
  StateRecord::putWord(bytes.data(), typeTag("TST0"));
  StateRecord::putWord(bytes.data() + 4, claimedSize);
  return bytes;
}

// A claim of 4000 with 40 bytes there gives 40. A claim of 8, or only 11 bytes there, gives 0,
// since neither covers the 12-byte header.
TEST(RecordBounds, TheSizeWordIsCutToTheBytesThere) {
  struct Case {
    uint32_t claimed;
    size_t available;
    int32_t expected;
  };
  const Case cases[] = {
      {40, 40, 40}, {40, 100, 40}, {4000, 40, 40}, {0xFFFFFFFFu, 64, 64},
      {8, 40, 0},   {12, 12, 12},  {40, 11, 0},    {0, 40, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = header(c.claimed);
    // The header's 12 bytes always stay in the buffer; only the count passed to the function drops
    // to 11.
    bytes.resize(c.available < 12 ? 12 : c.available);
    EXPECT_EQ(RecordBounds::sizeWithin(bytes.data(), c.available), c.expected)
        << c.claimed << " of " << c.available;
  }
  EXPECT_EQ(RecordBounds::sizeWithin(nullptr, 100), 0);
}

// A record that claims more than it holds: reading through the bound takes what is there and
// leaves the parameters after the end alone.
TEST(RecordBounds, AReadThroughTheBoundStopsAtTheLastByteGiven) {
  ParamTable table(typeTag("TST0"), 1, 3);
  table.row(0)[0].defineNumeric("A", "", 0.0f, 0, 100, 0, 1, 0);
  table.row(0)[1].defineNumeric("B", "", 0.0f, 0, 100, 0, 2, 0);
  table.row(0)[2].defineNumeric("C", "", 0.0f, 0, 100, 0, 3, 0);
  table.finalize();
  // 77 differs from the 70 the full record holds for C, so an overwritten value would be noticed.
  table.row(0)[2].setValue(77);

  std::vector<uint8_t> record = header(1000);
  for (uint32_t value : {50u, 60u, 70u}) {
    record.resize(record.size() + 4);
    StateRecord::putWord(record.data() + record.size() - 4, value);
  }
  const size_t held = 12 + 8;  // the bytes of A and B only
  // Allocated at exactly 20 bytes, so that a memory checker can catch any read beyond B.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[held]);
  std::copy(record.begin(), record.begin() + held, exact.get());

  const int32_t size = RecordBounds::sizeWithin(exact.get(), held);
  EXPECT_EQ(size, 20);
  table.readState(exact.get(), size, 0);
  EXPECT_EQ(table.at(0, 0).value(), 50);
  EXPECT_EQ(table.at(0, 1).value(), 60);
  EXPECT_EQ(table.at(0, 2).value(), 77);
}

}  // namespace
