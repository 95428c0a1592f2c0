#!/usr/bin/env bash
# The check of a batched program's file-scope names fails on two planted
# files that define rect (one in an anonymous namespace with int
# arguments, one static with float arguments, written in either style) and
# names just rect with both its places; it lets member functions, operators,
# PrintTo overloads, gtest's macros, declarations and one file's own
# overloads pass.
#   unity_names_planted.sh CHECK_SCRIPT
set -euo pipefail
check=${1:?check script}
tree=$(mktemp -d "${TMPDIR:-/tmp}/unitynames.XXXXXX")
trap 'rm -rf "$tree"' EXIT
cat >"$tree/a_xtest.cpp" <<'CPP'
namespace {
std::set<Pixel> rect(int x0, int x1, int y0, int y1)  // inclusive bounds
{
  return {};
}
void shade(int v) {}
void shade(float v) {}  // the file's own overload
struct Box {
  void draw();
  bool operator==(const Box &) const;
};
void PrintTo(const Box &, std::ostream *os) {}
}  // namespace
void Box::draw() {}
bool Box::operator==(const Box &) const { return true; }
void common(int);
TEST(Planted, A) { rect(0, 1, 0, 1); }
CPP
cat >"$tree/b_xtest.cpp" <<'CPP'
static void rect(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1, GLfloat z = 0.0f)
{
    glRectf(x0, y0, x1, y1);
}
struct Box {
    void draw();
};
void Box::draw() {}
void PrintTo(const Box &, std::ostream *os) {}
void common(int);
TEST(Planted, B) { rect(0, 0, 64, 64); }
CPP
if out=$("$check" "$tree/a_xtest.cpp" "$tree/b_xtest.cpp"); then
  echo "the check passed a name defined by two files:"
  echo "$out"
  exit 1
fi
echo "$out"
expected="rect is defined by 2 files of the program:
  $tree/a_xtest.cpp:2: std::set<Pixel> rect(int x0, int x1, int y0, int y1)  // inclusive bounds
  $tree/b_xtest.cpp:1: static void rect(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1, GLfloat z = 0.0f)"
[ "$out" = "$expected" ] || { printf 'expected:\n%s\n' "$expected"; exit 1; }
# Either file alone passes.
"$check" "$tree/a_xtest.cpp"
"$check" "$tree/b_xtest.cpp"
