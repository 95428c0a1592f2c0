// Font loading and glyph making, each against a baseline measured in the
// same run: a bare zlib inflate of the same file, and the same glyphs made
// with oversampling.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <algorithm>
#include <functional>

#include "flint.h"

namespace {

const char kFile6x13[] = "/usr/share/fonts/X11/misc/6x13.pcf.gz";

double seconds(const std::function<void()> &fn, int runs) {
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}

void inflateWhole() {
  gzFile gz = gzopen(kFile6x13, "rb");
  if (!gz) return;
  static char buf[65536];
  while (gzread(gz, buf, sizeof buf) > 0) {
  }
  gzclose(gz);
}

void loadWhole() {
  FLfont *f = __fl_readBitmapFont("6x13", kFile6x13, 13, 0, nullptr, 1);
  if (f) __fl_freefont(f);
}

// Whole load of a misc font, with its ratio to inflating the file alone.
void BM_LoadWhole6x13(benchmark::State &state) {
  double base = seconds(inflateWhole, 20);
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    loadWhole();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["ms"] = total / state.iterations() * 1e3;
  state.counters["ratio_to_inflate"] = total / state.iterations() / base;
}
BENCHMARK(BM_LoadWhole6x13)->Unit(benchmark::kMillisecond);

const char kTimes[] = "/usr/local/lib/X11/fonts/Type1/outline/Times-Roman.pfa";

// Loading a whole Type 1 font (the Times-Roman that set-up installs).
void BM_LoadType1NimbusRoman(benchmark::State &state) {
  for (auto _ : state) {
    objfnt *of = __fl_readtype1(kTimes, 4.0f, 0, nullptr);
    if (!of) {
      state.SkipWithError("Times-Roman.pfa is missing: run scripts/setup.sh");
      return;
    }
    __fl_calccharbboxes(of);
    __fl_freeobjfnt(of);
  }
}
BENCHMARK(BM_LoadType1NimbusRoman)->Unit(benchmark::kMillisecond);

// Makes the 95 printable glyphs of a 24-pixel instance afresh.
double makeGlyphs(int32_t font) {
  FLfont *f = __fl_findhandle(font);
  auto t0 = std::chrono::steady_clock::now();
  for (unsigned c = 32; c < 127; c++) {
    FLbitmap *b = flGetBitmap(font, c);
    if (b) flFreeBitmap(b);
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (int i = 0; i < f->glyphCount; i++)
    if (f->glyphs[i] && f->glyphs[i] != FL_GLYPH_MARK) {
      __fl_freeglyph(f->glyphs[i]);
      f->glyphs[i] = FL_GLYPH_MARK;
    }
  return s;
}

// Glyph bitmaps of a 24-pixel Type 1 font, with their ratio to the same
// glyphs made four times larger and reduced.
void BM_Type1GlyphBitmaps24(benchmark::State &state) {
  setenv("TSR_PSFONT_PATH", "/usr/local/lib/X11/fonts/Type1/outline", 1);
  setenv("TSR_XFONT_PATH", "", 1);
  setenv("TSR_PS2XLFD_MAP", "", 1);
  FLcontext *ctx = flCreateContext(nullptr, 0, nullptr, 1, 1);
  if (!ctx || !flMakeCurrentContext(ctx)) {
    state.SkipWithError("no context");
    return;
  }
  flSetHint(3, 2.0f);
  FLfontMatrix m = {{24, 0}, {0, 24}};
  int32_t plain = flCreateFont("Times-Roman", m, 0, nullptr);
  flSetHint(4, 100.0f);  // below 100 pixels: oversampled
  int32_t over = flCreateFont("Times-Roman", m, 0, nullptr);
  if (!plain || !over) {
    state.SkipWithError("Times-Roman.pfa is missing: run scripts/setup.sh");
    return;
  }
  double overSeconds = 1e30;
  for (int i = 0; i < 5; i++) overSeconds = std::min(overSeconds, makeGlyphs(over));
  double total = 0;
  for (auto _ : state) total += makeGlyphs(plain);
  state.counters["ms"] = total / state.iterations() * 1e3;
  state.counters["ratio_to_oversampled"] = total / state.iterations() / overSeconds;
  flDestroyContext(ctx);
}
BENCHMARK(BM_Type1GlyphBitmaps24)->Unit(benchmark::kMillisecond);

}  // namespace
