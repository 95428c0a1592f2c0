/*
 * Parses a wait from the environment, rejecting signs, spaces and units.
 */
#include "TestSeam.h"

#include <cstdlib>

int TestSeam::milliseconds(const char *name, int usual) {
  const char *text = getenv(name);
  if (text == nullptr || *text == '\0') return usual;
  long ms = 0;
  for (const char *c = text; *c != '\0'; c++) {
    if (*c < '0' || *c > '9') return usual;
    ms = ms * 10 + (*c - '0');
    // Checked at every digit, so ms never passes 6000009.
    if (ms > 600000) return usual;
  }
  return ms > 0 ? static_cast<int>(ms) : usual;
}
