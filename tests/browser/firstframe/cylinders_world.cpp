// Writes 1 000 cylinders of distinct heights (NodeHeavyWorldText.h: each
// cylinder's geometry a list of its own, drawn once by the first picture)
// to standard output, for a count of the instructions to its first
// picture; with the argument "one-height", the same cylinders all of one
// height (one list drawn by them all).
#include <cstdio>
#include <cstring>
#include <string>

#include "NodeHeavyWorldText.h"

int main(int argc, char **argv) {
  const bool oneHeight = argc > 1 && strcmp(argv[1], "one-height") == 0;
  if (argc > 1 && !oneHeight) {
    fprintf(stderr, "usage: %s [one-height]\n", argv[0]);
    return 2;
  }
  const std::string text = glimmora_test::cylindersWorldText(1000, !oneHeight);
  return fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0 ? 0 : 1;
}
