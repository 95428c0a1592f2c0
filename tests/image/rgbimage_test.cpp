// RGB image files: writing and reading back in every storage form, the
// run-length packets, the other byte order, and damaged files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "RgbImage.h"
#include "TestFiles.h"

using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

namespace {

// Writes images through iopen, putrow and iclose, reads them back through getrow, and checks
// samples, header fields, raw bytes and error messages. The expected value of a sample is computed
// from its position and the storage type alone, so writing and checking need no shared table.
// Tests of unusual files start from the bytes of a well-formed one, change some of them and write
// the result into a temporary directory. An image is closed before its file is read as bytes.
uint16_t sample(unsigned x, unsigned y, unsigned z, unsigned type) {
  // Below 97, so it fits one byte. Neighbours in a row differ by 37 modulo 97, which leaves no
  // runs outside the constant rows.
  unsigned v = (x * 37 + y * 11 + z * 101) % 97;
  if (y % 5 == 0) v = 42;  // runs
  // The low byte of the type is the number of bytes per sample. Two-byte samples are spread so
  // that both bytes matter: 42 becomes 25746, or 0x6492.
  if ((type & 0xff) == 2) v = v * 613 % 65536;
  return static_cast<uint16_t>(v);
}

bool writeImage(const std::string &path, unsigned type, unsigned w, unsigned h, unsigned d) {
  RgbImage *im = iopen(path.c_str(), "w", type, 3, w, h, d);
  if (!im) return false;
  std::vector<uint16_t> row(w);
  for (unsigned z = 0; z < d; z++)
    for (unsigned y = 0; y < h; y++) {
      for (unsigned x = 0; x < w; x++) row[x] = sample(x, y, z, type);
      // putrow returns the number of samples written, so anything but the width is a failure.
      if (putrow(im, row.data(), y, z) != static_cast<int>(w)) return false;
    }
  return iclose(im) == 0;
}

// Reads the whole image back and compares it with what was written.
void expectImage(RgbImage *im, unsigned type, unsigned w, unsigned h, unsigned d) {
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->xsize, w);
  EXPECT_EQ(im->ysize, h);
  EXPECT_EQ(im->zsize, d);
  EXPECT_EQ(im->type, type);
  std::vector<uint16_t> row(w);
  for (unsigned z = 0; z < d; z++)
    for (unsigned y = 0; y < h; y++) {
      ASSERT_EQ(getrow(im, row.data(), y, z), static_cast<int>(w));
      for (unsigned x = 0; x < w; x++) ASSERT_EQ(row[x], sample(x, y, z, type)) << x << "," << y << "," << z;
    }
}

TEST(RgbImage, EveryStorageReadsBackSampleForSample) {
  TempDir dir;
  // The low byte is the sample size and the high byte the storage, 1 for run-length and 0 for
  // verbatim, so these are all four combinations.
  for (unsigned type : {0x0102u, 0x0101u, 0x0001u, 0x0002u}) {
    SCOPED_TRACE(type);
    std::string path = dir.file("img.rgb");
    ASSERT_TRUE(writeImage(path, type, 64, 32, 3));
    std::string bytes = readFile(path);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x01);  // most significant byte first
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xDA);
    // The same file is read twice, first through an open descriptor and then by its path.
    int fd = open(path.c_str(), O_RDONLY);
    RgbImage *im = fiopen(fd, "r", 0, 0, 0, 0, 0);
    expectImage(im, type, 64, 32, 3);
    // The value 0 does occur: at x = 60, y = 1, z = 0 the sum is 2231, which is 23 * 97.
    EXPECT_EQ(im->min, 0u);
    EXPECT_EQ(iclose(im), 0);
    im = iopen(path.c_str(), "r", 0, 0, 0, 0, 0);
    expectImage(im, type, 64, 32, 3);
    iclose(im);
  }
}

// The encoded bytes of row 0 of a one-row, one-byte run-length image.
std::vector<int> encodedRow(const std::vector<uint16_t> &values) {
  TempDir dir;
  std::string path = dir.file("row.rgb");
  RgbImage *im = iopen(path.c_str(), "w", RGB_RLE(1), 1, values.size(), 1, 1);
  EXPECT_NE(im, nullptr);
  EXPECT_EQ(putrow(im, values.data(), 0, 0), static_cast<int>(values.size()));
  iclose(im);
  std::string bytes = readFile(path);
  // The casts to unsigned char keep bytes of 0x80 and above from being sign-extended into the
  // higher bits.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  // The tables follow the 512-byte header, all row starts first and then all row lengths. With a
  // single row each table is one 4-byte entry, at 512 and 516.
  unsigned start = be32(512), length = be32(516);
  std::vector<int> out;
  for (unsigned i = 0; i < length; i++) out.push_back(static_cast<unsigned char>(bytes[start + i]));
  return out;
}

TEST(RgbImage, RunLengthPackets) {
  std::vector<int> runs = encodedRow(std::vector<uint16_t>(300, 9));
  // Each run is a count and a value, with at most 126 samples: 300 = 126 + 126 + 48. A zero count
  // ends the row.
  EXPECT_EQ(runs, (std::vector<int>{126, 9, 126, 9, 48, 9, 0}));
  std::vector<int> mixed = encodedRow({1, 2, 3, 4, 4, 4, 4});
  // The high bit marks a literal: 0x83 is followed by three samples as they are. The four equal
  // samples then go out as the run 4, 4.
  EXPECT_EQ(mixed, (std::vector<int>{0x83, 1, 2, 3, 4, 4, 0}));
  std::vector<uint16_t> literal(200);
  for (int i = 0; i < 200; i++) literal[i] = static_cast<uint16_t>(i);
  std::vector<int> lit = encodedRow(literal);
  // Literals of at most 126; the last two samples go out as runs of one.
  ASSERT_EQ(lit.size(), 1u + 126 + 1 + 72 + 2 + 2 + 1);
  EXPECT_EQ(lit[0], 0x80 | 126);
  // The first literal takes bytes 0 to 126, its count and 126 samples, so the second count is at
  // 127. Together they cover 126 + 72 = 198 samples.
  EXPECT_EQ(lit[127], 0x80 | 72);
  EXPECT_EQ(std::vector<int>(lit.end() - 5, lit.end()), (std::vector<int>{1, 198, 1, 199, 0}));
  // The shortest images: their longest encoded row fits the scratch row.
  EXPECT_EQ(encodedRow({5}), (std::vector<int>{1, 5, 0}));
  EXPECT_EQ(encodedRow({5, 6}), (std::vector<int>{1, 5, 1, 6, 0}));
}

// Rewrites a big-endian file in little-endian order.
std::string otherByteOrder(const std::string &be) {
  std::string le = be;
  auto swap2 = [&](size_t at) { std::swap(le[at], le[at + 1]); };
  auto swap4 = [&](size_t at) {
    std::swap(le[at], le[at + 3]);
    std::swap(le[at + 1], le[at + 2]);
  };
  // Six 2-byte fields open the header. The storage and sample size bytes count as one of them, the
  // type.
  for (size_t at = 0; at < 12; at += 2) swap2(at);
  for (size_t at : {12, 16, 20, 104}) swap4(at);
  // The sizes are taken from the untouched input, as those in the copy are already swapped.
  unsigned y = (static_cast<unsigned char>(be[8]) << 8) | static_cast<unsigned char>(be[9]);
  unsigned z = (static_cast<unsigned char>(be[10]) << 8) | static_cast<unsigned char>(be[11]);
  // Two tables of 4-byte entries, one entry per row of each plane: for 64 x 32 x 3 that is 2 * 4 *
  // 32 * 3 = 768 bytes, so the row data starts at 1280.
  size_t tables = 2 * 4 * y * z;
  for (size_t at = 512; at < 512 + tables; at += 4) swap4(at);
  // Treats the row data as 2-byte units, packet counts included, which holds only for two-byte
  // samples. The caller therefore writes its image as type 0x0102.
  for (size_t at = 512 + tables; at + 1 < le.size(); at += 2) swap2(at);
  return le;
}

TEST(RgbImage, OtherByteOrderReadsTheSame) {
  TempDir dir;
  ASSERT_TRUE(writeImage(dir.file("be.rgb"), 0x0102, 64, 32, 3));
  std::string le = otherByteOrder(readFile(dir.file("be.rgb")));
  EXPECT_EQ(static_cast<unsigned char>(le[0]), 0xDA);
  EXPECT_EQ(static_cast<unsigned char>(le[1]), 0x01);
  ASSERT_TRUE(writeFile(dir.file("le.rgb"), le));
  RgbImage *im = iopen(dir.file("le.rgb").c_str(), "r", 0, 0, 0, 0, 0);
  expectImage(im, 0x0102, 64, 32, 3);
  iclose(im);
}

TEST(RgbImage, RewrittenRowsAreAppendedAndCounted) {
  TempDir dir;
  std::string path = dir.file("twice.rgb");
  RgbImage *im = iopen(path.c_str(), "w", RGB_RLE(1), 2, 10, 2, 1);
  ASSERT_NE(im, nullptr);
  std::vector<uint16_t> a(10, 1), b(10, 2);
  ASSERT_EQ(putrow(im, a.data(), 0, 0), 10);
  uint32_t first = im->rowstart[0];
  ASSERT_EQ(putrow(im, b.data(), 0, 7), 10) << "a dimension-2 image ignores z";
  EXPECT_NE(im->rowstart[0], first);
  // The replaced row of ten equal samples took three bytes: count 10, value 1 and the closing 0.
  EXPECT_EQ(im->wastebytes, 3u);
  iclose(im);
  im = iopen(path.c_str(), "r", 0, 0, 0, 0, 0);
  ASSERT_NE(im, nullptr);
  std::vector<uint16_t> row(10);
  ASSERT_EQ(getrow(im, row.data(), 0, 3), 10);
  EXPECT_EQ(row, b);
  EXPECT_EQ(getrow(im, row.data(), 1, 0), -1) << "row 1 was never written";
  // Captured only from here, so the text compared below comes from the out-of-range row alone.
  testing::internal::CaptureStderr();
  EXPECT_EQ(getrow(im, row.data(), 2, 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "imglib: row number out of range\n");
  EXPECT_EQ(putrow(im, row.data(), 0, 0), -1) << "opened for reading";
  iclose(im);
}

TEST(RgbImage, OneByteSamplesKeepTheLowByte) {
  TempDir dir;
  std::string path = dir.file("low.rgb");
  RgbImage *im = iopen(path.c_str(), "w", RGB_VERBATIM(1), 1, 3, 9, 9);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->dim, 1);
  std::vector<uint16_t> values = {0x1234, 0x00ff, 0x0100};
  ASSERT_EQ(putrow(im, values.data(), 5, 5), 3) << "a dimension-1 image ignores y and z";
  EXPECT_EQ(im->min, 0x00u);
  // The range follows the stored low bytes 0x34, 0xff and 0x00; taken from the full values the
  // maximum would be 0x1234.
  EXPECT_EQ(im->max, 0xffu);
  iclose(im);
  im = iopen(path.c_str(), "r", 0, 0, 0, 0, 0);
  std::vector<uint16_t> row(3);
  ASSERT_EQ(getrow(im, row.data(), 0, 0), 3);
  EXPECT_EQ(row, (std::vector<uint16_t>{0x34, 0xff, 0x00}));
  iclose(im);
}

TEST(RgbImage, DamagedFilesNeverEndTheProgram) {
  TempDir dir;
  ASSERT_TRUE(writeImage(dir.file("ok.rgb"), 0x0102, 64, 32, 3));
  std::string good = readFile(dir.file("ok.rgb"));
  auto be32put = [](std::string &s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  std::vector<uint16_t> row(64);

  // A row start pointing past the file.
  std::string past = good;
  // Entry 5 of the row start table, which is row 5 of the first plane.
  be32put(past, 512 + 4 * 5, 0x7fff0000u);
  ASSERT_TRUE(writeFile(dir.file("past.rgb"), past));
  RgbImage *im = iopen(dir.file("past.rgb").c_str(), "r", 0, 0, 0, 0, 0);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(getrow(im, row.data(), 5, 0), -1);
  EXPECT_EQ(getrow(im, row.data(), 6, 0), 64) << "the next row reads again";
  iclose(im);

  // A stored row longer than the scratch row, and packets that expand past
  // the row: both -1.
  std::string longRow = good;
  // The row length table comes after 32 * 3 row starts of 4 bytes, at 896, so the length of row 2
  // is at 904.
  be32put(longRow, 512 + 32 * 3 * 4 + 4 * 2, 100000);
  ASSERT_TRUE(writeFile(dir.file("long.rgb"), longRow));
  im = iopen(dir.file("long.rgb").c_str(), "r", 0, 0, 0, 0, 0);
  EXPECT_EQ(getrow(im, row.data(), 2, 0), -1);
  iclose(im);
  RgbImage *w = iopen(dir.file("wide.rgb").c_str(), "w", RGB_RLE(1), 2, 8, 1, 1);
  std::vector<uint16_t> eight(8, 3);
  putrow(w, eight.data(), 0, 0);
  iclose(w);
  std::string wide = readFile(dir.file("wide.rgb"));
  // The file ends with the only row's packets 8, 3, 0, so the third byte from the end is the run's
  // count.
  wide[wide.size() - 3] = 100;  // a run of 100 in an 8-sample row
  ASSERT_TRUE(writeFile(dir.file("wide.rgb"), wide));
  im = iopen(dir.file("wide.rgb").c_str(), "r", 0, 0, 0, 0, 0);
  EXPECT_EQ(getrow(im, eight.data(), 0, 0), -1);
  iclose(im);

  // The image's header with other sizes (and 2-byte magic, RLE storage kept).
  auto claim = [](std::string s, unsigned x, unsigned y, unsigned z) {
    // Works on the copy passed by value, so the good bytes stay as they are for the other cases.
    auto be16put = [&s](size_t at, unsigned v) {
      s[at] = static_cast<char>(v >> 8);
      s[at + 1] = static_cast<char>(v);
    };
    be16put(4, 3);
    be16put(6, x);
    be16put(8, y);
    be16put(10, z);
    return s;
  };
  // Each message is the whole expected error output. The first three cases cut the file inside the
  // 512-byte header, inside the 384-byte row start table and inside the row length table. In the
  // last one the added 786420 zero bytes are enough for the claimed row starts, but not for the
  // equally long table after them.
  struct Case {
    std::string contents;
    const char *message;
  } cases[] = {
      {good.substr(0, 100), "iopen: error on read of image header\n"},
      {good.substr(0, 520), "iopen: error on read of rowstart\n"},
      {good.substr(0, 512 + 32 * 3 * 4 + 8), "iopen: error on read of rowsize\n"},
      {std::string(600, 'x'), "iopen: bad magic in image file 7878\n"},
      // Headers claiming 65535 x 65535 (x 3) run-length rows in a short file:
      // refused before any table is made for them.
      {claim(good, 65535, 65535, 65535), "iopen: error on read of rowstart\n"},
      {claim(good, 64, 65535, 3) + std::string(4 * 65535 * 3, '\0'), "iopen: error on read of rowsize\n"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(writeFile(dir.file("bad.rgb"), c.contents));
    testing::internal::CaptureStderr();
#if defined(GLIMMORA_ASAN)
    // Nothing is allocated for what the file claims beyond its size.
    glimmora_test::AllocationWatch watch;
    EXPECT_EQ(iopen(dir.file("bad.rgb").c_str(), "r", 0, 0, 0, 0, 0), nullptr);
    // The limit is 1 MiB, while row starts for 65535 x 65535 rows would take about 17 GB.
    EXPECT_LT(watch.largestAllocation(), size_t(1) << 20) << c.message;
#else
    EXPECT_EQ(iopen(dir.file("bad.rgb").c_str(), "r", 0, 0, 0, 0, 0), nullptr);
#endif
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
  // One capture spans three failed opens. The missing input file prints nothing, so only the
  // messages of the other two are expected, in call order.
  testing::internal::CaptureStderr();
  EXPECT_EQ(iopen(dir.file("missing.rgb").c_str(), "r", 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(iopen(dir.file("ok.rgb").c_str(), "r+", 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(iopen("/nonexistent-dir/x.rgb", "w", 0x0101, 2, 4, 4, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "iopen: read/write mode not supported\niopen: can't open output file /nonexistent-dir/x.rgb\n");
}

}  // namespace
