// Shared set-up for the font library tests: a context over chosen font
// directories, with the environment pointing nowhere else.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fl.h"

namespace fonttest {

constexpr const char *kMisc = "/usr/share/fonts/X11/misc";
constexpr const char *kUrw = "/usr/share/fonts/type1/urw-base35";

// Sets the three font-path variables and makes a fresh current context.
class FontContext {
 public:
  explicit FontContext(const std::string &xpath, const std::string &pspath = "", const std::string &map = "",
                       float pixelScale = 1.0f) {
    setenv("TSR_XFONT_PATH", xpath.c_str(), 1);
    setenv("TSR_PSFONT_PATH", pspath.c_str(), 1);
    setenv("TSR_PS2XLFD_MAP", map.c_str(), 1);
    ctx_ = flCreateContext(nullptr, 0, nullptr, 1.0f, pixelScale);
    ok_ = ctx_ && flMakeCurrentContext(ctx_);
  }
  ~FontContext() {
    if (ctx_) flDestroyContext(ctx_);
  }
  FontContext(const FontContext &) = delete;
  FontContext &operator=(const FontContext &) = delete;
  bool ok() const { return ok_; }
  FLcontext *get() const { return ctx_; }

 private:
  FLcontext *ctx_ = nullptr;
  bool ok_ = false;
};

inline int32_t createFont(const char *name, float a, float b, float c, float d) {
  FLfontMatrix m = {{a, b}, {c, d}};
  return flCreateFont(name, m, 0, nullptr);
}

// Runs a program with an argument vector, its standard output going to the
// file `out` when given; true when it exits with status 0.
inline bool run(std::initializer_list<std::string> args, const std::string &out = "") {
  std::vector<std::string> copy(args);
  std::vector<char *> argv;
  for (std::string &a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (!out.empty()) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(127);
      dup2(fd, 1);
      close(fd);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ascent, descent and the column and row ranges of a font's information.
inline void expectMetrics(const FLfontInfo *info, int ascent, int descent, int firstCol, int lastCol, int firstRow,
                          int lastRow) {
  EXPECT_EQ(info->ascent, ascent);
  EXPECT_EQ(info->descent, descent);
  EXPECT_EQ(info->firstCol, firstCol);
  EXPECT_EQ(info->lastCol, lastCol);
  EXPECT_EQ(info->firstRow, firstRow);
  EXPECT_EQ(info->lastRow, lastRow);
}

// Size, origin and move of a handed-out bitmap.
inline void expectShape(const FLbitmap *b, int w, int h, float xorig, float yorig, float xmove) {
  EXPECT_EQ(b->width, w);
  EXPECT_EQ(b->height, h);
  EXPECT_EQ(b->xorig, xorig);
  EXPECT_EQ(b->yorig, yorig);
  EXPECT_EQ(b->xmove, xmove);
  EXPECT_EQ(b->ymove, 0);
}

// Converts a URW binary Type 1 font into a printable file `psName`.pfa in
// `dir`; true on success.
inline bool printableFont(const std::string &dir, const std::string &urwName, const std::string &psName) {
  return run({"t1ascii", std::string(kUrw) + "/" + urwName + ".t1", dir + "/" + psName + ".pfa"});
}

}  // namespace fonttest
