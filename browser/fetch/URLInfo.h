#ifndef GLIMMORA_URLINFO_H
#define GLIMMORA_URLINFO_H

#include "SbString.h"

// A base URL split into the parts relative names are joined to.
class URLInfo {
 public:
  // Fills url, directory (up to and including the last "/"), file (the
  // rest) and root ("http://host" or "file:/"). A URL without "/" leaves
  // all four empty.
  void setURL(const SbString &u);
  void makeEmpty();

  SbString url;
  SbString directory;
  SbString file;
  SbString root;
};

#endif
