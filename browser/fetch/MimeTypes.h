#ifndef GLIMMORA_MIMETYPES_H
#define GLIMMORA_MIMETYPES_H

#include "MimeEntry.h"
#include "SbPList.h"

// The fixed table of suffixes known for local files.
class MimeTypes : public SbPList {
 public:
  MimeTypes();
  ~MimeTypes();
  // The first entry with exactly this suffix, or NULL.
  MimeEntry *find(const char *suffix) const;
  // type (default "x-world/x-vrml") and encoding from the name's suffixes;
  // TRUE when the type was found in the table.
  SbBool find(const char *name, SbString &type, SbString &encoding) const;
  // The type a server's Content-Type value stands for: the registered
  // VRML type "model/vrml" (what today's servers send for .wrl) is the
  // world type "x-world/x-vrml"; any other value is kept as it is.
  static SbString fromContentType(const SbString &contentType);
};

#endif
