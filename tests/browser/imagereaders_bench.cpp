// Decoding a 1024x1024 texture: the GIF decoder (which should take no more
// than 40 ms) against libjpeg decoding the same picture as a JPEG in the
// same run; the counters give both times and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "ImageReaders.h"

namespace {

const int kSide = 1024;

// A picture of smooth gradients with a little noise, as a 256-colour GIF
// (every pixel a literal code: the decoder's slowest case) and as the
// same colours in a JPEG.
struct Files {
  std::string dir, gif, jpeg;
  Files() {
    char tmpl[] = "/tmp/gmimgbenchXXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir = tmpl;
    gif = dir + "/p.gif";
    jpeg = dir + "/p.jpg";
    GifSpec s;
    s.width = s.height = kSide;
    for (int i = 0; i < 256; i++)
      s.globalTable.insert(s.globalTable.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(kSide) * kSide * 3);
    s.indices.reserve(size_t(kSide) * kSide);
    unsigned noise = 12345;
    for (int y = 0; y < kSide; y++)
      for (int x = 0; x < kSide; x++) {
        noise = noise * 1103515245u + 12345u;
        uint8_t v = uint8_t((x + y) / 8 + ((noise >> 16) & 3));
        s.indices.push_back(v);
        rgb.insert(rgb.end(), {v, uint8_t(255 - v), uint8_t(v / 2)});
      }
    writeBytes(gif, makeGif(s));
    writeJpeg(jpeg, kSide, kSide, 3, rgb, 90);
  }
  ~Files() {
    unlink(gif.c_str());
    unlink(jpeg.c_str());
    rmdir(dir.c_str());
  }
};

template <class Reader>
double decodeSeconds(Reader reader, const std::string &path) {
  auto t0 = std::chrono::steady_clock::now();
  int w = 0, h = 0, nc = 0;
  unsigned char *bytes = nullptr;
  if (!reader(path.c_str(), w, h, nc, bytes, nullptr) || w != kSide) abort();
  benchmark::DoNotOptimize(bytes[0]);
  delete[] bytes;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Gif1024AgainstJpeg(benchmark::State &st) {
  Files files;
  double gif = 0, jpeg = 0;
  int n = 0;
  for (auto _ : st) {
    gif += decodeSeconds(ReadGIFImage, files.gif);
    jpeg += decodeSeconds(ReadJPEGImage, files.jpeg);
    n++;
  }
  st.counters["gif_ms"] = gif / n * 1e3;
  st.counters["jpeg_ms"] = jpeg / n * 1e3;
  st.counters["ratio_gif_to_jpeg"] = gif / jpeg;
}
BENCHMARK(BM_Gif1024AgainstJpeg)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
