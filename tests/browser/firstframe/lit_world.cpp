// Writes the lit world of 51 200 triangles (LitWorldText.h) to standard
// output: the large world the start-up benchmark opens, for a count of the
// instructions glimmora executes up to its first frame (README). With the
// argument "sphere", the smooth sphere of 51 200 triangles lit by a point
// light instead.
#include <cstdio>
#include <cstring>
#include <string>

#include "LitWorldText.h"

int main(int argc, char **argv) {
  const bool sphere = argc > 1 && strcmp(argv[1], "sphere") == 0;
  if (argc > 1 && !sphere) {
    fprintf(stderr, "usage: %s [sphere]\n", argv[0]);
    return 2;
  }
  const std::string text = sphere ? glimmora_test::litSphereWorldText() : glimmora_test::litWorldText();
  return fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0 ? 0 : 1;
}
