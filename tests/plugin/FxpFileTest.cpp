// FXP program files: identifiers, the header as written, and every way a file can be refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "modules/TypeTag.h"
#include "plugin/FxpFile.h"

namespace {

using programtest::readFile;
using programtest::writeFile;

// The identifiers under test, four characters each with one separator between them; the cases take
// items from the start, the middle and the end, so a search that stops after the first item would
// fail.
constexpr const char* kIds = "QRTP,QRTQ,QRTL";

// Gives the value an identifier has when its bytes are read in reverse: "QRTP" becomes 0x50545251.
// Going through uint8_t keeps a character above 127 from sign-extending over the other bytes, and
// the array reference admits only four characters plus the terminator.
uint32_t littleFirst(const char (&text)[5]) {  // first character in the least significant byte
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

TEST(FxpIdentifiers, EveryItemIsAcceptedInEitherByteOrderAndNothingElse) {
  struct Case {
    const char* list;
    uint32_t id;
    bool accepted;
  };
  // In "QRTP,QR,QRTL" the last item starts at offset 8, off the five-character grid (0, 5, 10)
  // that four-letter items with one separator give, and is expected to be refused. The semicolon
  // case keeps that grid, with QRTL at offset 5, and passes.
  const Case cases[] = {
      {kIds, typeTag("QRTP"), true},
      {kIds, littleFirst("QRTP"), true},
      {kIds, typeTag("QRTQ"), true},
      {kIds, littleFirst("QRTL"), true},
      {kIds, typeTag("ABCD"), false},
      {kIds, typeTag("QRTX"), false},
      {kIds, 0, false},
      {"QRTP,QR,QRTL", typeTag("QRTL"), false},
      {"QRTP;QRTL", typeTag("QRTL"), true},
      {"", typeTag("QRTP"), false},
      {nullptr, typeTag("QRTP"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FxpFile::isAcceptedId(c.list, c.id), c.accepted)
        << (c.list ? c.list : "(null)") << " " << std::hex << c.id;
}

// The layout checked is seven 32-bit words (bytes 0 to 27), a 28-byte name field (28 to 55) and
// the chunk size at byte 56. The second word stays zero although a chunk size is passed.
TEST(FxpHeader, HoldsTheFixedWordsBigEndianAndANameOfAtMost27Characters) {
  uint8_t header[FxpFile::kHeaderSize];
  const std::string name(40, 'n');
  FxpFile::writeHeader(header, typeTag("QRTP"), name.c_str(), 0x01020304);
  const uint8_t expectedWords[] = {'C', 'c', 'n', 'K', 0,   0,   0, 0, 'F', 'P', 'C', 'h', 0, 0,
                                   0,   1,   'Q', 'R', 'T', 'P', 0, 0, 0,   1,   0,   0,   0, 1};
  EXPECT_EQ(std::vector<uint8_t>(header, header + 28),
            std::vector<uint8_t>(std::begin(expectedWords), std::end(expectedWords)));
  // The header array starts uninitialized, so the string ends after 27 characters only if
  // writeHeader itself put the zero into the last byte of the name field.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 28)), std::string(27, 'n'));
  EXPECT_EQ(header[28 + 27], 0);
  EXPECT_EQ(FxpFile::getBigEndian(header + 56), 0x01020304u);
}

class FxpFiles : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return folder / name; }
  // The size word and the real number of chunk bytes are separate arguments, so a test can build a
  // header that disagrees with the data behind it.
  std::vector<uint8_t> file(uint32_t id, int32_t sizeWord, size_t chunkBytes) {
    std::vector<uint8_t> bytes(FxpFile::kHeaderSize + chunkBytes, 0x5A);
    FxpFile::writeHeader(bytes.data(), id, "x", sizeWord);
    return bytes;
  }
  testing_support::ScratchFolder folder;
};

TEST_F(FxpFiles, ASavedFileLoadsBackItsChunk) {
  const std::vector<uint8_t> chunk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ASSERT_TRUE(FxpFile::save(path("a.fxp").c_str(), typeTag("QRTP"), "Lead", chunk.data(),
                            static_cast<int32_t>(chunk.size())));
  std::vector<uint8_t> back;
  EXPECT_EQ(FxpFile::load(path("a.fxp").c_str(), kIds, back), FxpFile::Result::Ok);
  EXPECT_EQ(back, chunk);
  const std::vector<uint8_t> bytes = readFile(path("a.fxp"));
  ASSERT_EQ(bytes.size(), FxpFile::kHeaderSize + chunk.size());
  // `back` still holds the loaded chunk here, so parse must replace the contents; appending would
  // give 24 bytes instead of 12.
  EXPECT_EQ(FxpFile::parse(bytes.data(), bytes.size(), kIds, back), FxpFile::Result::Ok);
  EXPECT_EQ(back, chunk);
}

TEST_F(FxpFiles, RefusedFilesGiveTheirReasonAndNoChunk) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    FxpFile::Result result;
  };
  std::vector<uint8_t> shortHeader = file(typeTag("QRTP"), 4, 4);
  // Forty bytes end inside the name field, before the size word at byte 56 can be read.
  shortHeader.resize(40);
  // The order of the checks shows in the two oversized cases: 0x7FFFFFF0 is also more than the
  // file holds, yet reports BadChunkSize, while 100 bytes announced with 50 present is a plausible
  // size and reports Truncated.
  const Case cases[] = {
      {"foreign", file(typeTag("ABCD"), 4, 4), FxpFile::Result::ForeignId},
      {"size-zero", file(typeTag("QRTP"), 0, 4), FxpFile::Result::BadChunkSize},
      {"size-negative", file(typeTag("QRTP"), -4, 4), FxpFile::Result::BadChunkSize},
      {"size-huge", file(typeTag("QRTP"), 0x7FFFFFF0, 4), FxpFile::Result::BadChunkSize},
      {"size-past-file", file(typeTag("QRTP"), 100, 50), FxpFile::Result::Truncated},
      {"short-header", shortHeader, FxpFile::Result::Truncated},
      {"empty", {}, FxpFile::Result::Truncated},
  };
  for (const Case& c : cases) {
    writeFile(path(c.name), c.bytes);
    // Starts with one byte, so the empty check proves that a refused load clears the caller's
    // vector.
    std::vector<uint8_t> chunk = {9};
    EXPECT_EQ(FxpFile::load(path(c.name).c_str(), kIds, chunk), c.result) << c.name;
    EXPECT_TRUE(chunk.empty()) << c.name;
    EXPECT_EQ(FxpFile::parse(c.bytes.data(), c.bytes.size(), kIds, chunk), c.result) << c.name;
    EXPECT_TRUE(chunk.empty()) << c.name;
  }
  std::vector<uint8_t> chunk;
  EXPECT_EQ(FxpFile::load(path("missing.fxp").c_str(), kIds, chunk), FxpFile::Result::CannotOpen);
  // A directory must report CannotOpen as well, not Truncated like a file without content.
  EXPECT_EQ(FxpFile::load(folder.path().c_str(), kIds, chunk), FxpFile::Result::CannotOpen);
  const uint8_t word[4] = {};
  EXPECT_FALSE(FxpFile::save(path("none/a.fxp").c_str(), typeTag("QRTP"), "x", word, 4));
}

TEST_F(FxpFiles, TheOtherIdentifiersOfTheListLoadInEitherByteOrder) {
  for (uint32_t id : {typeTag("QRTQ"), littleFirst("QRTQ"), typeTag("QRTL"), littleFirst("QRTP")}) {
    // The header stores the identifier big-endian, so littleFirst("QRTP") stands in the file as
    // "PTRQ".
    const std::vector<uint8_t> bytes = file(id, 4, 4);
    std::vector<uint8_t> chunk;
    EXPECT_EQ(FxpFile::parse(bytes.data(), bytes.size(), kIds, chunk), FxpFile::Result::Ok);
    EXPECT_EQ(chunk, std::vector<uint8_t>(4, 0x5A));
  }
}

}  // namespace
