#ifndef GLIMMORA_PREFERENCES_H
#define GLIMMORA_PREFERENCES_H

#include <cstdio>

#include "SbString.h"

// The user's settings, kept in "$HOME/.glimmora-preferences".
class Preferences {
 public:
  Preferences();

  // The four text settings and the two ports from the process's originals.
  void defaultPreferences();
  // The preferences file opened with mode, or NULL (HOME unset, no access).
  FILE *openFile(const char *mode);
  void readFile();
  // Replaces the file through a temporary file and rename.
  void writeFile();
  // Stores only the six options / only the text settings in the file.
  void saveOptions();
  void savePreferences();

  SbString fileName;
  int showToolbar;
  int showLocation;
  int showHotLinks;
  int showDashboard;
  int jumpCuts;
  int degradeDuringMoves;
  SbString homeDocument;
  SbString tmpDir;
  SbString httpProxy;
  SbString socksServer;
  int httpProxyPort;
  int socksServerPort;

  static SbString originalHomeDoc;
  static SbString originalTmpDir;
  static SbString originalHttpProxy;
  static SbString originalSocksServer;
  static int originalHttpProxyPort;
  static int originalSocksServerPort;
  static int firstTime;
};

#endif
