#include "CommandLine.h"

#include "VRML.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

void CommandLine::parseArgs(int argc, char **argv) {
  inputName = "";
  urlName = "";
  SbString name;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (strcmp(arg, "-remote") == 0) {
      runOnce = 1;
    } else if (strcmp(arg, "-URL") == 0 && i + 1 < argc) {
      urlName = argv[++i];
      if (strchr(urlName.getString(), ':') == nullptr) urlName = "***NOURLNAME***";
    } else if (arg[0] == '-') {
      fprintf(stderr, "Warning: Unrecognized command line option '%s' ignored.\n", arg);
    } else if (name.getLength() == 0) {
      name = arg;
    }
  }
  if (urlName.getLength() > 0) {
    if (name.getLength() > 0) inputName = name;
    return;
  }
  if (name.getLength() == 0) return;
  const char *n = name.getString();
  if (strncasecmp(n, "http://", 7) == 0 || strncasecmp(n, "file:", 5) == 0)
    urlName = name;
  else
    VRML::localFileURL(name, inputName, urlName);
}
