#ifndef GLIMMORA_PREFERENCES_H
#define GLIMMORA_PREFERENCES_H

#include "SbString.h"

// The user's settings, kept in "$HOME/.glimmora-preferences".
class Preferences {
 public:
  Preferences();

  // The four text settings and the two ports from the process's originals
  // (the home document as defaultHomeDocument gives it).
  void defaultPreferences();
  // Fills fileName ("$HOME/.glimmora-preferences") when it is empty; FALSE
  // when HOME is unset.
  SbBool findFileName();
  // Reads the file, at most MAX_FILE_BYTES of it and only when it is a
  // regular file (the open never blocks). When there is no file at all, it
  // is written with the current values; when something is there that
  // cannot be read, that is said once on standard error and it is left.
  void readFile();
  // Replaces the file through a temporary file and rename; nothing when
  // the file that is there could not be read (unreadable).
  void writeFile();
  // Stores only the six options / only the text settings in the file.
  void saveOptions();
  void savePreferences();
  // The home document as it is opened. The default one (the home world
  // under the prefix the program is built for, or under /usr), when it is
  // not there, is the program's own copy found from where the program is:
  // under the prefix it was installed to, or in the build tree it was
  // built in. Any other home document is itself.
  SbString homeURL() const;
  // The default home document as a first run writes it: the home world
  // under the prefix the program is built for when it is there, else the
  // program's own copy (when there is one).
  static SbString defaultHomeDocument();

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
  // Set by readFile when a preferences file is there but cannot be read
  // (no permission, a dangling link, a loop of links, no regular file).
  int unreadable;

  enum { MAX_FILE_BYTES = 64 * 1024 };

  static SbString originalHomeDoc;
  static SbString originalTmpDir;
  static SbString originalHttpProxy;
  static SbString originalSocksServer;
  static int originalHttpProxyPort;
  static int originalSocksServerPort;
  static int firstTime;
};

#endif
