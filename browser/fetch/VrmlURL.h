#ifndef GLIMMORA_VRMLURL_H
#define GLIMMORA_VRMLURL_H

#include "URL.h"

class SoSeparator;

// Fetches a world into a temporary file and reads its scene.
class VrmlURL : public URL {
 public:
  explicit VrmlURL(const SbString &url);
  URL *copy() const override;

  // Opens name read-only as the current world's source (View Source).
  static void setSourceFilename(const char *name);
  static int sourceFd;

  SoSeparator *scene;
  int tempFd;
  char *tempName;
  SbBool firstChunk;

 protected:
  ~VrmlURL() override;
  SbBool startData() override;
  SbBool processData(const char *bytes, unsigned int count) override;
  SbBool finishData() override;
};

#endif
