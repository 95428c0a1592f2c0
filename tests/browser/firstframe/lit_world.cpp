// Writes the lit world of 51 200 triangles (LitWorldText.h) to standard
// output: the large world the start-up benchmark opens, for a count of the
// instructions glimmora executes up to its first frame (README).
#include <cstdio>
#include <string>

#include "LitWorldText.h"

int main() {
  const std::string text = glimmora_test::litWorldText();
  return fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0 ? 0 : 1;
}
