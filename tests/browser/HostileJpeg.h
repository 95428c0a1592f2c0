#ifndef GLIMMORA_TESTS_HOSTILEJPEG_H
#define GLIMMORA_TESTS_HOSTILEJPEG_H

// Progressive JPEG files made by libjpeg's own encoder from a scan script,
// then (for the hostile ones) one scan of the stream repeated many times
// before the end-of-image marker. A flat grey picture makes every AC scan
// a few bytes (runs of empty blocks), yet a decoder walks all the
// picture's blocks again for each.
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace hostile_jpeg {

struct Scan {
  int ss, se, ah, al;
};

// The whole file of a grey width x height picture coded with scans (one
// component each).
inline std::vector<uint8_t> progressiveGrey(int width, int height, const std::vector<Scan> &scans) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char *out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  std::vector<jpeg_scan_info> script;
  for (const Scan &s : scans) {
    jpeg_scan_info i = {};
    i.comps_in_scan = 1;
    i.component_index[0] = 0;
    i.Ss = s.ss;
    i.Se = s.se;
    i.Ah = s.ah;
    i.Al = s.al;
    script.push_back(i);
  }
  cinfo.scan_info = script.data();
  cinfo.num_scans = static_cast<int>(script.size());
  cinfo.optimize_coding = TRUE;  // the standard tables have no codes for runs of empty blocks
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width), 128);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> file(out, out + size);
  free(out);
  return file;
}

// The byte ranges of a JPEG stream's scans: each from its SOS marker up to
// the marker after its entropy-coded data, with the table segments (DHT)
// written just before it.
struct ScanBytes {
  size_t begin, end;
};

inline std::vector<ScanBytes> scansOf(const std::vector<uint8_t> &f) {
  std::vector<ScanBytes> found;
  size_t at = 2;  // after SOI
  size_t tablesStart = std::string::npos;
  while (at + 4 <= f.size()) {
    if (f[at] != 0xFF) break;
    const uint8_t marker = f[at + 1];
    if (marker == 0xD9) break;  // EOI
    const size_t length = (size_t(f[at + 2]) << 8) | f[at + 3];
    if (marker == 0xC4 && tablesStart == std::string::npos) tablesStart = at;
    if (marker != 0xDA) {
      if (marker != 0xC4) tablesStart = std::string::npos;
      at += 2 + length;
      continue;
    }
    const size_t begin = tablesStart != std::string::npos ? tablesStart : at;
    size_t p = at + 2 + length;
    while (p + 1 < f.size() && !(f[p] == 0xFF && f[p + 1] != 0x00 && (f[p + 1] < 0xD0 || f[p + 1] > 0xD7))) p++;
    found.push_back({begin, p});
    tablesStart = std::string::npos;
    at = p;
  }
  return found;
}

// The file with its scan number `which` (0 = first) written `copies`
// times in a row; empty when the stream has no such scan.
inline std::vector<uint8_t> withScanRepeated(const std::vector<uint8_t> &f, size_t which, int copies) {
  const std::vector<ScanBytes> scans = scansOf(f);
  if (which >= scans.size()) return {};
  const ScanBytes s = scans[which];
  std::vector<uint8_t> out(f.begin(), f.begin() + long(s.end));
  out.reserve(f.size() + size_t(copies) * (s.end - s.begin));
  for (int i = 1; i < copies; i++) out.insert(out.end(), f.begin() + long(s.begin), f.begin() + long(s.end));
  out.insert(out.end(), f.begin() + long(s.end), f.end());
  return out;
}

// A grey picture whose full-precision AC scan is repeated: no repetition
// is wrong in itself (each sets the same coefficients again), so libjpeg
// never warns; only the number of scans tells it apart.
inline std::vector<uint8_t> repeatedQuietScans(int width, int height, int copies) {
  return withScanRepeated(progressiveGrey(width, height, {{0, 0, 0, 0}, {1, 63, 0, 0}}), 1, copies);
}

// A grey picture whose first AC scan (of the upper bits) is repeated: from
// the second copy on libjpeg warns of a bogus progression and goes on.
inline std::vector<uint8_t> repeatedBogusScans(int width, int height, int copies) {
  return withScanRepeated(progressiveGrey(width, height, {{0, 0, 0, 0}, {1, 63, 0, 1}, {1, 63, 1, 0}}), 1, copies);
}

}  // namespace hostile_jpeg

#endif
