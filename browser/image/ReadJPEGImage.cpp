// JPEG texture files through libjpeg's decompression calls. A file that does
// not start with a JPEG's start-of-image marker is refused before libjpeg
// sees it: the other texture formats are tried after this one, and the
// library would print "Not a JPEG file" for every GIF or RGB texture.
// libjpeg reports a fatal error in a JPEG file by calling the error exit,
// which here prints the library's message and jumps back: everything the
// recovery uses is either set before the jump point and never changed, or
// volatile, and no object with a destructor lives across it.
// A texture comes from anywhere, so the reader is stricter than the
// library: a warning (corrupt data the library would step over, a scan
// that contradicts the ones before it) refuses the file, and so does a
// stream of more scans than any sensible picture has. The library walks
// every block of the picture once for each scan while it starts the
// decompression, so a small file of thousands of scans would otherwise
// hold the window for minutes.
#include <setjmp.h>

#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "ImageReaders.h"

namespace {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  longjmp(reinterpret_cast<JpegErrorManager *>(cinfo->err)->jump, 1);
}

// Warnings (level -1) end the decoding as errors do; trace messages
// (levels 0 and up) stay silent.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0) jpegErrorExit(cinfo);
}

// The most scans a texture may have: a progressive picture of three
// components made by the usual encoders has 10 or fewer.
constexpr int maxScans = 100;

// Called between the pieces of input the library takes in: a stream past
// its scan budget is given up.
void jpegProgress(j_common_ptr common) {
  j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(common);
  if (cinfo->input_scan_number > maxScans) {
    fprintf(stderr, "JPEG picture of more than %d scans refused\n", maxScans);
    longjmp(reinterpret_cast<JpegErrorManager *>(cinfo->err)->jump, 1);
  }
}

// libjpeg's working memory for one picture (coefficient buffers of a
// progressive file are the largest); more is an error, not an allocation.
constexpr long maxDecoderMemory = 3 * static_cast<long>(IMAGE_MAX_BYTES);

// Everything one decoding needs after an error jump.
struct JpegReader {
  jpeg_decompress_struct cinfo;
  JpegErrorManager jerr;
  jpeg_progress_mgr progress;
  FILE *fp = nullptr;
  bool created = false;
  unsigned char *pixels = nullptr;

  // Releases the decoder, the file and (unless kept) the pixels, and the
  // reader itself.
  void finish(bool keepPixels) {
    if (created) jpeg_destroy_decompress(&cinfo);
    if (fp != nullptr) fclose(fp);
    if (!keepPixels) delete[] pixels;
    delete this;
  }
};

}  // namespace

SbBool ReadJPEGImage(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes,
                     ImageAllowance *allowance) {
  width = height = numComponents = 0;
  bytes = nullptr;
  // The decoder's records live outside this frame, so that the jump back
  // leaves them as the library left them.
  JpegReader *const r = new (std::nothrow) JpegReader;
  if (r == nullptr) return FALSE;
  r->fp = fopen(fileName, "rb");
  if (r->fp == nullptr) {
    delete r;
    return FALSE;
  }
  // Every JPEG stream starts with the start-of-image marker FF D8.
  unsigned char magic[2] = {0, 0};
  if (fread(magic, 1, 2, r->fp) != 2 || magic[0] != 0xFF || magic[1] != 0xD8 || fseek(r->fp, 0, SEEK_SET) != 0) {
    r->finish(false);
    return FALSE;
  }
  jpeg_decompress_struct &cinfo = r->cinfo;
  cinfo.err = jpeg_std_error(&r->jerr.pub);
  r->jerr.pub.error_exit = jpegErrorExit;
  r->jerr.pub.emit_message = jpegEmitMessage;
  if (setjmp(r->jerr.jump)) {
    r->finish(false);
    return FALSE;
  }
  jpeg_create_decompress(&cinfo);
  r->created = true;
  cinfo.mem->max_memory_to_use = maxDecoderMemory;
  r->progress.progress_monitor = jpegProgress;
  cinfo.progress = &r->progress;
  jpeg_stdio_src(&cinfo, r->fp);
  jpeg_read_header(&cinfo, TRUE);
  // Sizes and component counts are checked before the library allocates
  // for the picture; only grey and colour pictures can be textures.
  jpeg_calc_output_dimensions(&cinfo);
  if ((cinfo.output_components != 1 && cinfo.output_components != 3) ||
      !imageSizeAllowed(cinfo.output_width, cinfo.output_height, cinfo.output_components, allowance)) {
    fprintf(stderr, "JPEG picture of %ux%u with %d components refused\n", cinfo.output_width, cinfo.output_height,
            cinfo.output_components);
    r->finish(false);
    return FALSE;
  }
  jpeg_start_decompress(&cinfo);
  const size_t w = cinfo.output_width, h = cinfo.output_height;
  const size_t nc = static_cast<size_t>(cinfo.output_components);
  const size_t rowBytes = w * nc;
  r->pixels = new (std::nothrow) unsigned char[rowBytes * h];
  if (r->pixels == nullptr) {
    r->finish(false);
    return FALSE;
  }
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(rowBytes), 1);
  // The first scanline is the top row: it goes to the last row of the array.
  while (cinfo.output_scanline < cinfo.output_height) {
    const size_t y = cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
    memcpy(r->pixels + (h - 1 - y) * rowBytes, row[0], rowBytes);
  }
  jpeg_finish_decompress(&cinfo);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  numComponents = static_cast<int>(nc);
  bytes = r->pixels;
  r->finish(true);
  return TRUE;
}
