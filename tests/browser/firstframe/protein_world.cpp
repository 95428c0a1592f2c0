// Writes a generated ball-and-stick protein (NodeHeavyWorldText.h: 100 000
// atoms and 40 000 bonds, each shape in a separator of its own) to standard
// output: the node-heavy world whose first frame the README counts.
#include <cstdio>
#include <string>

#include "NodeHeavyWorldText.h"

int main() {
  const std::string text = glimmora_test::proteinWorldText();
  return fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0 ? 0 : 1;
}
