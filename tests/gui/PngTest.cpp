// PNG headers and decoding from the embedded skin, and CBitmap's size and picture choice.
#include <thread>
#include <vector>

#include "GuiRig.h"
#include "gui/BitmapResources.h"
#include "gui/CBitmap.h"
#include "gui/CViewContainer.h"

using gui_test::FrameRig;

namespace {

// Gives each test a copy of its own, so it can cut or damage the bytes without touching the
// embedded picture.
std::vector<uint8_t> embedded(int32_t id, int32_t scale) {
  const EmbeddedPicture picture = findEmbeddedPicture(id, scale);
  return std::vector<uint8_t>(picture.data, picture.data + picture.size);
}

TEST(PngHeader, ReadsTheSizeOfAnEmbeddedPicture) {
  const std::vector<uint8_t> png = embedded(1, 1);
  ASSERT_FALSE(png.empty()) << "skin-1.png is embedded";
  int32_t width = 0, height = 0;
  ASSERT_TRUE(readPngSize(png.data(), png.size(), width, height));
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  // Only the first 24 bytes are needed.
  EXPECT_TRUE(readPngSize(png.data(), 24, width, height));
}

TEST(PngHeader, RejectsDamagedHeadersWithoutReadingPastThem) {
  const std::vector<uint8_t> good = embedded(1, 1);
  // The header up to the height takes 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk type
  // and 4 each for width and height. The loop below copies up to 24 bytes from this picture, so a
  // shorter one must end the test here.
  ASSERT_GE(good.size(), 24u);
  using Damage = void (*)(std::vector<uint8_t>&);
  struct Case {
    const char* name;
    size_t keep;  // bytes handed over
    Damage damage;
  };
  // Each damage breaks one rule of an otherwise good header. Byte 1 lies in the signature, byte 11
  // is the low byte of the chunk length (13 in a valid file), byte 12 is the first letter of the
  // chunk type, bytes 16 to 19 are the width, and byte 20 is the top byte of the height. Setting
  // that one to 0x80 makes the height at least 2^31, one more than PNG allows.
  const Case cases[] = {
      {"empty", 0, [](std::vector<uint8_t>&) {}},
      {"signature only", 8, [](std::vector<uint8_t>&) {}},
      {"height cut off", 23, [](std::vector<uint8_t>&) {}},
      {"wrong signature", 24, [](std::vector<uint8_t>& b) { b[1] = 'X'; }},
      {"first chunk is not the header", 24, [](std::vector<uint8_t>& b) { b[12] = 'X'; }},
      {"header length wrong", 24, [](std::vector<uint8_t>& b) { b[11] = 12; }},
      {"zero width", 24, [](std::vector<uint8_t>& b) { b[16] = b[17] = b[18] = b[19] = 0; }},
      {"height over the format's limit", 24, [](std::vector<uint8_t>& b) { b[20] = 0x80; }},
  };
  for (const Case& c : cases) {
    // A buffer of exactly the bytes given, so a read past it shows under the sanitizers.
    std::vector<uint8_t> bytes(good.begin(), good.begin() + c.keep);
    c.damage(bytes);
    int32_t width = -1, height = -1;
    // data() of an empty vector need not be null, so the empty case passes nullptr explicitly.
    EXPECT_FALSE(readPngSize(bytes.empty() ? nullptr : bytes.data(), bytes.size(), width, height))
        << c.name;
    // The width must keep its old value even where only the height is bad, so a refused header
    // never leaves half a size behind.
    EXPECT_EQ(width, -1) << c.name;
  }
}

TEST(PngDecoding, DecodesToPremultipliedOpaquePixels) {
  const std::vector<uint8_t> png = embedded(1, 1);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(readPngSize(png.data(), png.size(), width, height));
  auto image = decodePng(png.data(), png.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, width);
  EXPECT_EQ(image->height, height);
  // The stride counts bytes, four to a pixel, with no padding at the end of a row. That is why the
  // pixel count below is exactly width times height.
  EXPECT_EQ(image->stride, width * 4);
  ASSERT_EQ(image->pixels.size(), size_t(width) * height);
  for (uint32_t pixel : image->pixels) ASSERT_EQ(pixel >> 24, 0xffu) << "no alpha: opaque";
}

TEST(PngDecoding, TruncatedOrGarbageBytesGiveNothing) {
  const std::vector<uint8_t> png = embedded(1, 1);
  // The front half still begins like a good PNG, so only the decoder can notice that data is
  // missing; the garbage already fails at the signature.
  const std::vector<uint8_t> half(png.begin(), png.begin() + png.size() / 2);
  const std::vector<uint8_t> garbage(300, 0x5a);
  EXPECT_FALSE(decodePng(half.data(), half.size()));
  EXPECT_FALSE(decodePng(garbage.data(), garbage.size()));
  EXPECT_FALSE(decodePng(nullptr, 0));
}

// A missing picture is reported by null data, which the searches for a suitable id further down
// rely on.
TEST(BitmapResources, OnlyScalesOneAndTwoExist) {
  EXPECT_TRUE(findEmbeddedPicture(1, 1).data);
  EXPECT_FALSE(findEmbeddedPicture(1, 3).data);
  EXPECT_FALSE(findEmbeddedPicture(1, 0).data);
  EXPECT_FALSE(findEmbeddedPicture(-1, 1).data);
}

TEST(CBitmap, SizeComesFromTheHeaderAndAMissingIdHasHeightZero) {
  // A new CBitmap starts with one reference, held by its maker; the forget() at the end gives it
  // back.
  CBitmap* skin = new CBitmap(1);
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> png = embedded(1, 1);
  ASSERT_TRUE(readPngSize(png.data(), png.size(), width, height));
  EXPECT_EQ(skin->getWidth(), width);
  EXPECT_EQ(skin->getHeight(), height);
  EXPECT_TRUE(skin->isLoaded());
  skin->forget();

  CBitmap* missing = new CBitmap(999);
  EXPECT_EQ(missing->getHeight(), 0);
  EXPECT_EQ(missing->getWidth(), 0);
  EXPECT_FALSE(missing->isLoaded());
  int32_t resolution = 0;
  EXPECT_FALSE(missing->image(1.0, resolution));
  missing->forget();
}

TEST(CBitmap, PixelsAreDecodedOnceAndShared) {
  CBitmap* first = new CBitmap(1);
  CBitmap* second = new CBitmap(1);
  int32_t resolution = 0;
  // Holding a while b is fetched keeps both images alive, so equal addresses can only mean one
  // shared image and not memory used again.
  auto a = first->image(1.0, resolution);
  EXPECT_EQ(resolution, 1);
  auto b = second->image(1.0, resolution);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  first->forget();
  second->forget();
}

TEST(CBitmap, TwoUserInterfaceThreadsShareOneDecodedPicture) {
  // An id no other test decodes, so both threads race for the first decode.
  const int32_t id = 25;
  ASSERT_TRUE(findEmbeddedPicture(id, 1).data);
  // Each thread writes only its own slot, and the slots are read after both joins, so the array
  // needs no lock. Each thread also makes its own CBitmap; what they share is the decoded picture
  // behind the id.
  std::shared_ptr<const SkinImage> seen[2];
  auto decode = [&](int32_t slot) {
    CBitmap* bitmap = new CBitmap(id);
    int32_t resolution = 0;
    seen[slot] = bitmap->image(1.0, resolution);
    bitmap->forget();
  };
  std::thread first(decode, 0), second(decode, 1);
  first.join();
  second.join();
  // Checked first because two null results would also compare equal.
  ASSERT_TRUE(seen[0]);
  EXPECT_EQ(seen[0].get(), seen[1].get());
}

TEST(CBitmap, RememberKeepsItUntilTheLastForget) {
  CBitmap* bitmap = new CBitmap(1);
  bitmap->remember();
  bitmap->forget();
  EXPECT_EQ(bitmap->getResourceId(), 1) << "still alive after one of two forgets";
  bitmap->forget();
}

TEST(CBitmap, ContainerBackgroundShowsThePictureOnTheFirstPaint) {
  FrameRig rig(100, 60);
  auto* skin = new CBitmap(1);
  auto* page = new CViewContainer(CRect(0, 0, 100, 60), &rig.frame(), skin);
  skin->forget();  // the page holds it now
  rig.frame().addView(page);
  rig.frame().idle();
  int32_t resolution = 0;
  // The skin pointer is still valid after forget() because the page holds a reference and the
  // frame has the page.
  auto picture = skin->image(1.0, resolution);
  ASSERT_TRUE(picture);
  for (const CPoint& p : {CPoint(0, 0), CPoint(37, 21), CPoint(99, 59)})
    EXPECT_EQ(rig.window().pixel(p.x, p.y), picture->pixels[p.y * picture->width + p.x])
        << p.x << ", " << p.y;
}

TEST(CBitmap, TwoTimesPictureFromScaleOneAndAHalf) {
  int32_t id = 0;
  // Zero means not found yet, so the loop ends at the first id that has both scales.
  for (int32_t candidate = 1; candidate < 64 && !id; ++candidate)
    if (findEmbeddedPicture(candidate, 2).data && findEmbeddedPicture(candidate, 1).data)
      id = candidate;
  if (!id) GTEST_SKIP() << "the skin has no 2x pictures yet";
  CBitmap* bitmap = new CBitmap(id);
  struct Case {
    double scale;
    int32_t resolution;
  };
  // The change to the 2x picture comes at 1.5, while 1.25 still gets the 1x one. getWidth() stays
  // the 1x width at every scale, so the decoded image is wider by the factor in resolution.
  for (const Case& c : {Case{1.0, 1}, Case{1.25, 1}, Case{1.5, 2}, Case{2.0, 2}}) {
    int32_t resolution = 0;
    auto image = bitmap->image(c.scale, resolution);
    ASSERT_TRUE(image) << c.scale;
    EXPECT_EQ(resolution, c.resolution) << c.scale;
    EXPECT_EQ(image->width, bitmap->getWidth() * c.resolution) << c.scale;
  }
  bitmap->forget();
}

TEST(CBitmap, WithoutATwoTimesPictureEveryScaleUsesTheOneTimesPicture) {
  int32_t id = 0;
  for (int32_t candidate = 1; candidate < 64 && !id; ++candidate)
    if (findEmbeddedPicture(candidate, 1).data && !findEmbeddedPicture(candidate, 2).data)
      id = candidate;
  if (!id) GTEST_SKIP() << "every picture has a 2x version";
  CBitmap* bitmap = new CBitmap(id);
  int32_t resolution = 0;
  auto image = bitmap->image(2.0, resolution);
  ASSERT_TRUE(image);
  // The answer is 1 even at scale 2.0, which tells the caller that the picture it got is not
  // double size.
  EXPECT_EQ(resolution, 1);
  EXPECT_EQ(image->width, bitmap->getWidth());
  bitmap->forget();
}

}  // namespace
