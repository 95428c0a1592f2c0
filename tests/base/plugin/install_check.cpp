// Built outside the tree against an installed toolkit with
// `pkg-config --cflags --libs tessarin`.
#include <cstdio>
#include <cstring>

#include "SbName.h"
#include "SbString.h"
#include "SbTime.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoType.h"

static int posts = 0;
static void count(const SoError *error, void *) {
  // Only the exact text counts, so a wrong prefix, method name or formatted argument leaves posts
  // at 0 and main returns 5.
  if (strcmp(error->getDebugString().getString(), "Tessarin error in main(): installed 7") == 0) posts++;
}

int main() {
  SoDB::init();
  SoType t = SoType::createType(SoType::badType(), "Installed");
  // A type registered without the So prefix must also be found with it.
  if (SoType::fromName("SoInstalled") != t) return 1;
  SbString s("abcdef");
  if (s.getSubString(2) != "cdef") return 2;
  if (SbName("x") != SbName(SbString("x"))) return 3;
  // 3725.5 s is 3600 + 2 * 60 + 5.5; the hour stays unpadded and %i gives the half second as 500.
  if (SbTime(3725.5).format("%H:%m:%s.%i") != "1:02:05.500") return 4;
  SoDebugError::setHandlerCallback(count, nullptr);
  SoDebugError::post("main", "installed %d", 7);
  if (posts != 1) return 5;
  printf("installed toolkit works\n");
  return 0;
}
