// The JPEG texture reader on hostile progressive files: a stream of more
// than 100 scans is refused (the library would walk every block of the
// picture once per scan), and so is a file the library only warns about;
// progressive files of a sensible number of scans are read as before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "HostileJpeg.h"
#include "ImageFixtures.h"
#include "ImageReaders.h"
#include "TestFiles.h"

namespace {

struct Read {
  bool ok = false;
  bool hadArray = false;
  int w = 0, h = 0, nc = 0;
  std::vector<unsigned char> px;
  std::string said;  // on standard error
};

Read readJpeg(const std::string &path) {
  Read r;
  unsigned char *bytes = nullptr;
  testing::internal::CaptureStderr();
  r.ok = ReadJPEGImage(path.c_str(), r.w, r.h, r.nc, bytes);
  r.said = testing::internal::GetCapturedStderr();
  r.hadArray = bytes != nullptr;
  if (bytes != nullptr) {
    r.px.assign(bytes, bytes + size_t(r.w) * size_t(r.h) * size_t(r.nc));
    delete[] bytes;
  }
  return r;
}

}  // namespace

TEST(HostileJpeg, TooManyScansOrAWarningRefuseTheFile) {
  using namespace hostile_jpeg;
  struct Case {
    const char *what;
    std::vector<uint8_t> file;
    bool read;
    const char *said;  // part of the message, when refused
  };
  const Case cases[] = {
      {"two scans", repeatedQuietScans(40, 24, 1), true, ""},
      {"100 scans", repeatedQuietScans(40, 24, 99), true, ""},
      {"101 scans", repeatedQuietScans(40, 24, 100), false, "more than 100 scans"},
      {"20000 scans", repeatedQuietScans(40, 24, 20000), false, "more than 100 scans"},
      {"three scans", repeatedBogusScans(40, 24, 1), true, ""},
      {"a bogus progression", repeatedBogusScans(40, 24, 2), false, "progression"},
  };
  glimmora_test::TempDir tmp;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.file.empty());
    const std::string path = tmp.file("t.jpg");
    writeBytes(path, c.file);
    const Read r = readJpeg(path);
    EXPECT_EQ(r.ok, c.read) << r.said;
    if (c.read) {
      EXPECT_EQ(r.w, 40);
      EXPECT_EQ(r.h, 24);
      ASSERT_EQ(r.nc, 1);
      for (unsigned char v : r.px) ASSERT_NEAR(v, 128, 2);
      EXPECT_EQ(r.said, "");
    } else {
      EXPECT_FALSE(r.hadArray);
      EXPECT_NE(r.said.find(c.said), std::string::npos) << r.said;
    }
    unlink(path.c_str());
  }
}

// The same refusal through the reader the textures use: no other reader
// takes the file either.
TEST(HostileJpeg, TexturesRefuseAStreamOfRepeatedScans) {
  glimmora_test::TempDir tmp;
  const std::string path = tmp.file("t.jpg");
  writeBytes(path, hostile_jpeg::repeatedQuietScans(64, 64, 500));
  int w = -1, h = -1, nc = -1;
  unsigned char *bytes = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(readRGBImageFromFile(path.c_str(), w, h, nc, bytes));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(nc, 0);
  delete[] bytes;
}
