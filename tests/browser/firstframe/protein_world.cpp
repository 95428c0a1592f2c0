// Writes a generated ball-and-stick protein (NodeHeavyWorldText.h: 100 000
// atoms and 40 000 bonds, each shape in a separator of its own) to standard
// output: the node-heavy world whose first frame the README counts.  With
// the arguments "folded N", the space-filling protein of N atoms folded
// into a ball (foldedProteinText; most of its atoms hidden behind others)
// instead, for a count of its dragged frames (GLIMMORA_BENCH_WORLD).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "NodeHeavyWorldText.h"

int main(int argc, char **argv) {
  const bool folded = argc == 3 && strcmp(argv[1], "folded") == 0;
  const int atoms = folded ? atoi(argv[2]) : 0;
  if (argc > 1 && !(folded && atoms > 0)) {
    fprintf(stderr, "usage: %s [folded ATOMS]\n", argv[0]);
    return 2;
  }
  const std::string text = folded ? glimmora_test::foldedProteinText(atoms, false) : glimmora_test::proteinWorldText();
  return fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0 ? 0 : 1;
}
