// The FXP header as plug-in, host and tests share it: big-endian words at their offsets, the name
// cut to 27 characters and zero-padded, and a header read back as it was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "vst/FxpHeader.h"

namespace {

TEST(FxpHeader, WritesBigEndianWordsAtTheirOffsetsAndReadsThemBack) {
  FxpHeader header;
  header.pluginId = fxpFourCharCode("QRTP");
  header.name = "Warm Analog Pad";
  header.chunkSize = 0x01020304;
  std::vector<uint8_t> bytes(FxpHeader::kSize, 0xAA);
  header.write(bytes.data());

  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CcnK");
  EXPECT_EQ(FxpHeader::readWord(&bytes[FxpHeader::kByteSizeOffset]), 0u);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FPCh");
  EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "QRTP");
  const std::vector<uint8_t> sizeWord(bytes.begin() + 56, bytes.begin() + 60);
  EXPECT_EQ(sizeWord, (std::vector<uint8_t>{1, 2, 3, 4}));

  const FxpHeader read = FxpHeader::read(bytes.data());
  EXPECT_TRUE(read.isChunkProgram());
  EXPECT_EQ(read.formatVersion, 1u);
  EXPECT_EQ(read.pluginId, header.pluginId);
  EXPECT_EQ(read.programVersion, 1u);
  EXPECT_EQ(read.programCount, 1u);
  EXPECT_EQ(read.name, "Warm Analog Pad");
  EXPECT_EQ(read.chunkSize, 0x01020304u);
}

TEST(FxpHeader, ANameIsCutTo27CharactersAndTheFieldEndsInZero) {
  FxpHeader header;
  header.name = std::string(40, 'x');
  std::vector<uint8_t> bytes(FxpHeader::kSize, 0xAA);
  header.write(bytes.data());
  EXPECT_EQ(bytes[FxpHeader::kNameOffset + FxpHeader::kNameLength], 0);
  EXPECT_EQ(FxpHeader::read(bytes.data()).name, std::string(27, 'x'));

  // A stored name without its zero is read no further than its field.
  std::fill(bytes.begin() + FxpHeader::kNameOffset,
            bytes.begin() + FxpHeader::kNameOffset + FxpHeader::kNameSize, 'y');
  EXPECT_EQ(FxpHeader::read(bytes.data()).name, std::string(28, 'y'));
}

TEST(FxpHeader, AnotherKindOrMagicIsNoChunkProgram) {
  std::vector<uint8_t> bytes(FxpHeader::kSize);
  FxpHeader().write(bytes.data());
  bytes[FxpHeader::kKindOffset + 1] = 'X';  // "FXCh"
  EXPECT_FALSE(FxpHeader::read(bytes.data()).isChunkProgram());
  FxpHeader().write(bytes.data());
  bytes[FxpHeader::kMagicOffset] = 'D';
  EXPECT_FALSE(FxpHeader::read(bytes.data()).isChunkProgram());
}

}  // namespace
