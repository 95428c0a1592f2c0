/*
 * Works out a content type and an encoding from the suffixes of a file name, using a table filled
 * once by the constructor. Suffixes are compared with case kept, so "Z" means x-compress while "z"
 * means x-gzip.
 */
#include "MimeTypes.h"

#include <strings.h>

#include <cstring>
#include <string>

MimeTypes::MimeTypes() {
  append(new MimeEntry("wrl", "x-world/x-vrml", ""));
  append(new MimeEntry("vrml", "x-world/x-vrml", ""));
  append(new MimeEntry("Z", "", "x-compress"));
  append(new MimeEntry("gz", "", "x-gzip"));
  append(new MimeEntry("z", "", "x-gzip"));
  append(new MimeEntry("wrz", "x-world/x-vrml", "x-gzip"));
}

MimeTypes::~MimeTypes() {
  for (int i = 0; i < getLength(); ++i) delete static_cast<MimeEntry *>((*const_cast<MimeTypes *>(this))[i]);
}

MimeEntry *MimeTypes::find(const char *suffix) const {
  for (int i = 0; i < getLength(); ++i) {
    MimeEntry *e = static_cast<MimeEntry *>((*const_cast<MimeTypes *>(this))[i]);
    if (strcmp(e->suffix.getString(), suffix) == 0) return e;
  }
  return nullptr;
}

SbBool MimeTypes::find(const char *name, SbString &type, SbString &encoding) const {
  type = "x-world/x-vrml";
  const char *last = strrchr(name, '.');
  if (last == nullptr) return FALSE;
  MimeEntry *e = find(last + 1);
  if (e == nullptr) return FALSE;
  encoding = e->encoding;
  if (e->type.getLength() > 0) {
    type = e->type;
    return TRUE;
  }
  // An entry such as gz has an encoding but no type, so the suffix before it decides: for
  // "a.wrl.gz" prev stops at the w and inner becomes "wrl".
  const char *prev = last;
  while (prev > name && prev[-1] != '.') --prev;
  // No earlier dot, as in "world.gz": type stays at the default although encoding is already
  // x-gzip.
  if (prev == name) return FALSE;
  std::string inner(prev, static_cast<size_t>(last - prev));
  MimeEntry *t = find(inner.c_str());
  if (t == nullptr || t->type.getLength() == 0) return FALSE;
  type = t->type;
  return TRUE;
}

SbString MimeTypes::fromContentType(const SbString &contentType) {
  // Media type names are case-insensitive.
  if (strcasecmp(contentType.getString(), "model/vrml") == 0) return SbString("x-world/x-vrml");
  return contentType;
}
