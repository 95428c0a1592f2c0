#ifndef GLIMMORA_VRMLURL_H
#define GLIMMORA_VRMLURL_H

#include "URL.h"

class SoSeparator;

// Fetches a world into a temporary file and reads its scene.
class VrmlURL : public URL {
 public:
  explicit VrmlURL(const SbString &url);
  URL *copy() const override;

  // The current world's source (View Source, Save As): an open descriptor
  // of its downloaded file, or -1. setSourceDescriptor hands one over (it
  // is closed with the next).
  static void setSourceDescriptor(int fd);
  static int sourceFd;

  SoSeparator *scene;
  // The downloaded data (decoded, once finishData has run): a temporary
  // file without a name; -1 when none.
  int tempFd;
  // TRUE until the first line has been checked.
  SbBool firstChunk;

 protected:
  ~VrmlURL() override;
  SbBool startData() override;
  SbBool processData(const char *bytes, unsigned int count) override;
  SbBool finishData() override;
  void endData() override;

 private:
  // Gathers the first line (the bytes before its newline, at most 79 of
  // them) from as many chunks as it comes in, and judges it once it is
  // whole: at its newline, at 79 bytes, or at the end of the data (atEnd).
  // FALSE, with URL_NOT_VRML, when plain data does not begin with a scene
  // header.
  SbBool checkFirstLine(const char *bytes, unsigned int count, SbBool atEnd);
  char firstLine[80];
  int firstLineLength;
};

#endif
