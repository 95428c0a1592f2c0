#include "CommandLine.h"

#include "VRML.h"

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
  // A name that begins with a scheme is a URL, as it would be typed into
  // the location line; any other names a local file. A scheme of one
  // letter is taken for a file name that holds a colon ("a:b.wrl"): no
  // URL scheme in use is that short.
  if (VRML::schemeLength(name.getString()) >= 2)
    urlName = name;
  else
    VRML::localFileURL(name, inputName, urlName);
}
