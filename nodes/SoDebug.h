#ifndef GLIMMORA_SODEBUG_H
#define GLIMMORA_SODEBUG_H

#include "SbBasic.h"

class SoNode;

// Small debugging helpers: a cache of environment variables, a buffered
// printer, a registry of names for pointers and a one-call scene writer.
class SoDebug {
 public:
  // The value of the environment variable as first asked (NULL included):
  // later changes to the environment are not seen.
  static const char *GetEnv(const char *name);
  // Formats a message into a buffer of lines that goes to standard error
  // when full (TS_DEBUG_BUFLEN lines, 100 by default).
  static void RTPrintf(const char *format, ...) SB_PRINTF_FORMAT(1, 2);
  static void NamePtr(const char *name, void *ptr);
  // The registered name, or "<noName>".
  static const char *PtrName(void *ptr);
  // Writes the scene below the node to standard output.
  static void write(SoNode *node);
};

#endif
