// Texture image readers: GIF, JPEG and RGB image files become pixel arrays
// with the bottom row first; files that are none of these, cut short or too
// large give FALSE and no array.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "ImageReaders.h"

namespace {

class ImageReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/gmimgXXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    for (const std::string &f : files) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  std::string file(const std::string &name) {
    files.push_back(dir + "/" + name);
    return files.back();
  }
  std::string gifFile(const std::vector<uint8_t> &bytes) {
    std::string path = file("t" + std::to_string(files.size()) + ".gif");
    writeBytes(path, bytes);
    return path;
  }

  struct Image {
    bool ok = false;
    int w = -1, h = -1, nc = -1;
    std::vector<int> px;
    bool hadArray = false;
  };
  template <class Reader>
  static Image read(Reader reader, const std::string &path) {
    Image im;
    unsigned char *bytes = reinterpret_cast<unsigned char *>(1);
    im.ok = reader(path.c_str(), im.w, im.h, im.nc, bytes, nullptr);
    im.hadArray = bytes != nullptr;
    if (bytes != nullptr) {
      im.px.assign(bytes, bytes + size_t(im.w) * size_t(im.h) * size_t(im.nc));
      delete[] bytes;
    }
    return im;
  }
  static Image readAny(const std::string &path) { return read(readRGBImageFromFile, path); }

  std::string dir;
  std::vector<std::string> files;
};

const std::vector<uint8_t> kFourColours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

TEST_F(ImageReaders, TwoByTwoGifFromInlineBytes) {
  // Top row red, green; bottom row blue, white: indices 0 1 / 2 3 in a
  // 4-entry global table, LZW codes clear 0 1 2 3 end (3, 3, 3, 3, 4, 4 bits).
  const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '7', 'a', 2, 0,   2,   0,    0x81, 0,    0, 255,
                                    0,   0,   0,   255, 0,   0,   0, 255, 255, 255,  255,  ',',  0, 0,
                                    0,   0,   2,   0,   2,   0,   0, 2,   3,   0x44, 0x34, 0x05, 0, ';'};
  Image im = readAny(gifFile(gif));
  ASSERT_TRUE(im.ok);
  EXPECT_EQ(im.w, 2);
  EXPECT_EQ(im.h, 2);
  EXPECT_EQ(im.nc, 3);
  EXPECT_EQ(im.px, (std::vector<int>{0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));
}

TEST_F(ImageReaders, GifRowOrderTablesAndPictures) {
  std::vector<uint8_t> grey;  // 8 greys: index i is i * 30
  for (int i = 0; i < 8; i++) grey.insert(grey.end(), {uint8_t(i * 30), uint8_t(i * 30), uint8_t(i * 30)});
  struct Case {
    const char *what;
    GifSpec spec;
    std::vector<int> reds;  // red of each pixel, array order (bottom row first)
  };
  std::vector<Case> cases;
  {
    GifSpec s;
    s.width = 1, s.height = 5, s.interlaced = true, s.globalTable = grey, s.indices = {0, 1, 2, 3, 4};
    // Stream rows 0, 4, 2, 1, 3: picture rows 0..4 hold 0, 3, 2, 4, 1.
    cases.push_back({"interlaced, 5 rows", s, {30, 120, 60, 90, 0}});
  }
  {
    GifSpec s;
    s.width = 1, s.height = 2, s.interlaced = true, s.globalTable = grey, s.indices = {1, 2};
    cases.push_back({"interlaced, 2 rows", s, {60, 30}});
  }
  {
    GifSpec s;
    s.width = 3, s.height = 1, s.globalTable = grey, s.localTable = {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0};
    s.indices = {3, 4, 7};
    cases.push_back({"4-entry local table: indices 4 and above black", s, {40, 0, 0}});
  }
  {
    GifSpec s;
    s.width = 2, s.height = 1, s.codeSize = 3, s.indices = {1, 5};
    cases.push_back({"no colour table at all: black", s, {0, 0}});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Image im = readAny(gifFile(makeGif(c.spec)));
    ASSERT_TRUE(im.ok);
    ASSERT_EQ(im.nc, 3);
    std::vector<int> reds;
    for (size_t i = 0; i < im.px.size(); i += 3) reds.push_back(im.px[i]);
    EXPECT_EQ(reds, c.reds);
  }
}

TEST_F(ImageReaders, GifWithTwoPicturesGivesTheFirst) {
  GifSpec first;
  first.width = 2, first.height = 1, first.globalTable = kFourColours, first.indices = {0, 1};
  GifSpec second = first;
  second.width = 3, second.indices = {2, 2, 2};
  std::vector<uint8_t> bytes = gifHeader(first);
  // A graphic control extension before the first picture is parsed and skipped.
  bytes.insert(bytes.end(), {'!', 0xF9, 4, 1, 0, 0, 3, 0});
  gifDescriptor(bytes, first);
  gifImageData(bytes, first, 2);
  gifDescriptor(bytes, second);
  gifImageData(bytes, second, 2);
  bytes.push_back(';');
  Image im = readAny(gifFile(bytes));
  ASSERT_TRUE(im.ok);
  EXPECT_EQ(im.w, 2);
  EXPECT_EQ(im.px, (std::vector<int>{255, 0, 0, 0, 255, 0}));
}

TEST_F(ImageReaders, CutShortGifKeepsIndexZeroForMissingPixels) {
  GifSpec s;
  s.width = 8, s.height = 8, s.globalTable = kFourColours;
  s.indices.assign(64, 3);
  std::vector<uint8_t> bytes = makeGif(s);
  // Keep the header, the descriptor, the code size and 4 data bytes.
  const size_t dataStart = 13 + 12 + 10 + 1;
  bytes.resize(dataStart + 1 + 4);
  Image im = readAny(gifFile(bytes));
  ASSERT_TRUE(im.ok);
  // The top row (last in the array) decoded white; the bottom one red.
  EXPECT_EQ(im.px[im.px.size() - 3], 255);
  EXPECT_EQ(im.px[im.px.size() - 1], 255);
  EXPECT_EQ(im.px[0], 255);
  EXPECT_EQ(im.px[2], 0);
}

TEST_F(ImageReaders, JpegGreyAndColour) {
  struct Case {
    int components;
    std::vector<uint8_t> top, bottom;
  };
  const Case cases[] = {{1, {255}, {0}}, {3, {255, 255, 255}, {0, 0, 255}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.components);
    const int w = 16, h = 16;
    std::vector<uint8_t> px;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const std::vector<uint8_t> &v = y < h / 2 ? c.top : c.bottom;
        px.insert(px.end(), v.begin(), v.end());
      }
    std::string path = file("t" + std::to_string(c.components) + ".jpg");
    ASSERT_TRUE(writeJpeg(path, w, h, c.components, px));
    Image im = readAny(path);
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.w, w);
    EXPECT_EQ(im.h, h);
    ASSERT_EQ(im.nc, c.components);
    // The array starts with the picture's bottom row.
    for (int k = 0; k < c.components; k++) {
      EXPECT_NEAR(im.px[size_t(k)], c.bottom[size_t(k)], 8);
      EXPECT_NEAR(im.px[im.px.size() - size_t(c.components) + size_t(k)], c.top[size_t(k)], 8);
    }
  }
}

TEST_F(ImageReaders, RgbFileKeepsItsFourChannels) {
  std::string path = file("t.rgb");
  ASSERT_TRUE(writeRgb(path, 3, 2, 4, [](int x, int y, int c) { return 10 * c + 100 * y + x; }));
  Image im = readAny(path);
  ASSERT_TRUE(im.ok);
  EXPECT_EQ(im.w, 3);
  EXPECT_EQ(im.h, 2);
  ASSERT_EQ(im.nc, 4);
  // Row 0 of the file is the bottom row: no reordering.
  EXPECT_EQ(im.px[0], 0);
  EXPECT_EQ(im.px[3], 30);
  EXPECT_EQ(im.px[(1 * 3 + 2) * 4 + 1], 112);
}

TEST_F(ImageReaders, RefusedFilesLeaveNoArray) {
  std::string text = file("t.txt");
  writeBytes(text, std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'});
  GifSpec big;
  big.width = 40000, big.height = 40000, big.globalTable = kFourColours, big.indices = {0, 1, 2};
  GifSpec wide;
  wide.width = 8193, wide.height = 1, wide.globalTable = kFourColours, wide.indices = {0};
  GifSpec empty;
  empty.width = 0, empty.height = 4, empty.globalTable = kFourColours, empty.indices = {0};
  GifSpec fine;
  fine.width = 1, fine.height = 1, fine.globalTable = kFourColours, fine.indices = {1};
  std::vector<uint8_t> stray = makeGif(fine);
  stray.insert(stray.begin() + 13 + 12, 'x');  // a stray byte before the picture
  std::vector<uint8_t> header = makeGif(fine);
  header.resize(9);
  const std::string cases[] = {
      text,           gifFile(header),      gifFile(makeGif(big)), gifFile(makeGif(wide)), gifFile(makeGif(empty)),
      gifFile(stray), dir + "/missing.gif",
  };
  for (const std::string &path : cases) {
    SCOPED_TRACE(path);
    Image any = readAny(path);
    EXPECT_FALSE(any.ok);
    EXPECT_FALSE(any.hadArray);
    EXPECT_EQ(any.w, 0);
    EXPECT_EQ(any.nc, 0);
    Image gif = read(ReadGIFImage, path);
    EXPECT_FALSE(gif.ok);
    EXPECT_FALSE(gif.hadArray);
  }
  Image none = readAny("");
  EXPECT_TRUE(none.ok) << "an empty name is no picture, and no failure";
  EXPECT_FALSE(none.hadArray);
}

// A caller may allow a picture fewer bytes than the limits: each reader
// refuses a larger one before decoding it, says that the allowance refused
// it, and leaves no array; one of just the allowed size is read.
TEST_F(ImageReaders, EachReaderHonoursTheAllowanceItIsGiven) {
  GifSpec spec;
  spec.width = 4, spec.height = 2, spec.globalTable = kFourColours, spec.indices = {1, 2, 3, 0, 1, 2, 3, 0};
  const std::string gif = gifFile(makeGif(spec));
  const std::string jpeg = file("t.jpg");
  ASSERT_TRUE(writeJpeg(jpeg, 8, 8, 1, std::vector<uint8_t>(64, 128)));
  const std::string rgb = file("t.rgb");
  ASSERT_TRUE(writeRgb(rgb, 3, 2, 4, [](int, int, int) { return 7; }));
  struct Case {
    std::string path;
    size_t bytes;
  } cases[] = {{gif, 4 * 2 * 3}, {jpeg, 8 * 8}, {rgb, 3 * 2 * 4}};
  for (const Case &c : cases) {
    for (size_t allowed : {c.bytes - 1, c.bytes}) {
      SCOPED_TRACE(c.path + " within " + std::to_string(allowed));
      ImageAllowance allowance{allowed};
      int w = -1, h = -1, nc = -1;
      unsigned char *bytes = nullptr;
      const bool read = readRGBImageFromFile(c.path.c_str(), w, h, nc, bytes, &allowance);
      EXPECT_EQ(read, allowed == c.bytes);
      EXPECT_EQ(allowance.refused, allowed < c.bytes);
      EXPECT_EQ(bytes != nullptr, allowed == c.bytes);
      if (read) {
        EXPECT_EQ(size_t(w) * size_t(h) * size_t(nc), c.bytes);
      }
      delete[] bytes;
    }
  }
}

// Each texture goes through the JPEG reader first: files of the other
// formats, and files of none (a PNG, text, nothing), are turned away
// without libjpeg's "Not a JPEG file" or the image library's header
// complaints on the console; a JPEG cut short is still refused.
TEST_F(ImageReaders, OtherFormatsPassTheJpegReaderQuietly) {
  GifSpec spec;
  spec.width = 2, spec.height = 1, spec.globalTable = kFourColours, spec.indices = {1, 2};
  const std::string gif = gifFile(makeGif(spec));
  const std::string rgb = file("t.rgb");
  ASSERT_TRUE(writeRgb(rgb, 2, 1, 3, [](int x, int, int c) { return 50 * x + c; }));
  const std::string text = file("t.txt");
  writeBytes(text, std::vector<uint8_t>{'h', 'i', '\n'});
  const std::string empty = file("t.empty");
  writeBytes(empty, std::vector<uint8_t>{});
  const std::string lone = file("t.ff");
  writeBytes(lone, std::vector<uint8_t>{0xFF});
  const std::string png = file("t.png");
  std::vector<uint8_t> pngBytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  pngBytes.resize(300, 0);  // longer than an image file header
  writeBytes(png, pngBytes);
  const std::string jpeg = file("t.jpg");
  ASSERT_TRUE(writeJpeg(jpeg, 8, 8, 1, std::vector<uint8_t>(64, 128)));
  const std::string cut = file("cut.jpg");
  {
    std::ifstream in(jpeg, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(20);  // the markers stop inside the header
    writeBytes(cut, bytes);
  }
  struct Case {
    std::string path;
    bool read;  // by readRGBImageFromFile
    int components;
  };
  const Case cases[] = {{gif, true, 3},    {rgb, true, 3},   {text, false, 0},
                        {empty, false, 0}, {lone, false, 0}, {png, false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStderr();
    Image jpegOnly = read(ReadJPEGImage, c.path);
    Image any = readAny(c.path);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(jpegOnly.ok);
    EXPECT_FALSE(jpegOnly.hadArray);
    EXPECT_EQ(any.ok, c.read);
    EXPECT_EQ(any.nc, c.components);
  }
  // JPEG files still reach libjpeg, whole or cut short.
  EXPECT_TRUE(read(ReadJPEGImage, jpeg).ok);
  testing::internal::CaptureStderr();
  Image broken = readAny(cut);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(broken.ok);
  EXPECT_FALSE(broken.hadArray);
  EXPECT_NE(said, "") << "libjpeg's own word on a damaged JPEG file";
}

TEST_F(ImageReaders, HostileLzwStaysInsideItsTables) {
  const std::vector<uint8_t> head = {'G', 'I', 'F', '8', '9', 'a', 4,   0,   4, 0, 0x81, 0, 0, 255, 0, 0, 0, 255,
                                     0,   0,   0,   255, 255, 255, 255, ',', 0, 0, 0,    0, 4, 0,   4, 0, 0};
  struct Case {
    const char *what;
    std::vector<uint8_t> data;  // code size byte, sub-blocks, trailer
  };
  const Case cases[] = {
      {"code size 200", {200, 2, 0xFF, 0xFF, 0, ';'}},
      {"code size 12", {12, 2, 0xFF, 0xFF, 0, ';'}},
      // Codes far past the next free slot, all bits set: 3-bit code 7 repeatedly.
      {"codes past the free slot", {2, 6, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, ';'}},
      {"no data sub-blocks at all", {2, 0, ';'}},
      {"file ends inside a sub-block", {2, 200, 0x44, 0x34}},
      {"file ends after the code size", {2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = head;
    bytes.insert(bytes.end(), c.data.begin(), c.data.end());
    Image im = read(ReadGIFImage, gifFile(bytes));
    if (im.ok) {
      EXPECT_EQ(im.w, 4);
      EXPECT_EQ(im.h, 4);
      EXPECT_EQ(im.px.size(), 48u);
    } else {
      EXPECT_FALSE(im.hadArray);
    }
  }
}

}  // namespace

// A picture larger than the GL's largest texture keeps only the pixels the
// GL will use: each side above the limit shrinks to it, each new pixel the
// mean of those it covers; a picture within the limit stays as it is.
TEST(FitImageToSide, ShrinksOnlyWhatPassesTheSide) {
  // 4096 x 2 pixels of 2 components: first component x % 4 * 10 (mean 15
  // over each run of 4), second the row number times 100.
  int width = 4096, height = 2;
  unsigned char *bytes = new unsigned char[size_t(width) * height * 2];
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      bytes[(size_t(y) * width + x) * 2] = static_cast<unsigned char>(x % 4 * 10);
      bytes[(size_t(y) * width + x) * 2 + 1] = static_cast<unsigned char>(y * 100);
    }
  fitImageToSide(width, height, 2, bytes, 1024);
  ASSERT_EQ(width, 1024);
  ASSERT_EQ(height, 2);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x += 255) {
      EXPECT_EQ(bytes[(size_t(y) * width + x) * 2], 15) << x << "," << y;
      EXPECT_EQ(bytes[(size_t(y) * width + x) * 2 + 1], y * 100) << x << "," << y;
    }
  // Within the side: the same array.
  unsigned char *before = bytes;
  fitImageToSide(width, height, 2, bytes, 1024);
  EXPECT_EQ(bytes, before);
  EXPECT_EQ(width, 1024);
  delete[] bytes;
  // 3000 x 3000 grey to 1024 x 1024 (runs of 2 or 3 pixels).
  width = height = 3000;
  bytes = new unsigned char[size_t(width) * height];
  for (size_t i = 0; i < size_t(width) * height; i++) bytes[i] = 77;
  fitImageToSide(width, height, 1, bytes, 1024);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 1024);
  EXPECT_EQ(bytes[0], 77);
  EXPECT_EQ(bytes[1024 * 1024 - 1], 77);
  delete[] bytes;
}
