#ifndef GLIMMORA_COMMANDLINE_H
#define GLIMMORA_COMMANDLINE_H

#include "SbString.h"

// What the program's arguments ask for: the local file to read the first
// world from, the world's URL (also the base of relative names in it) and
// whether "-remote" was given.
class CommandLine {
 public:
  // Reads the arguments the X toolkit left (argv[0] is the program name).
  // Unknown options, and a "-URL" without a value, are warned about on
  // standard error and ignored.
  void parseArgs(int argc, char **argv);

  SbString inputName;
  SbString urlName;
  int runOnce = 0;
};

#endif
