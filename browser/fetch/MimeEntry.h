#ifndef GLIMMORA_MIMEENTRY_H
#define GLIMMORA_MIMEENTRY_H

#include "SbString.h"

// One file-name suffix with the MIME type and content encoding it means.
class MimeEntry {
 public:
  MimeEntry(const char *s, const char *t, const char *e) : suffix(s), type(t), encoding(e) {}
  SbString suffix;
  SbString type;
  SbString encoding;
};

#endif
