#ifndef GLIMMORA_VRMLURL_H
#define GLIMMORA_VRMLURL_H

#include <chrono>
#include <cstddef>
#include <memory>

#include "URL.h"
#include "WorldBudgets.h"
#include "WorldReader.h"

class SoSeparator;
// The Xt type the read uses, without the X headers' macros.
typedef unsigned long XtIntervalId;

// Fetches a world into a temporary file and reads its scene.
class VrmlURL : public URL {
 public:
  explicit VrmlURL(const SbString &url);
  URL *copy() const override;
  void destroy() override;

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
  // What reading the world may make (its world's budget left, set by
  // whoever runs the request), and after the read: what it made, its size
  // in bytes, and the cap of complexity it is drawn under (1: as it asks).
  size_t memoryAllowance = WorldBudgets::readBytes;
  size_t memoryUsed = 0;
  size_t worldBytes = 0;
  float complexityCap = 1.0f;
  // Refused as drawing too much (URL_TOO_MANY_TRIANGLES): what it draws
  // at its lowest detail.
  uint64_t refusedPrimitives = 0;
  // The read's count of the world as prepared (WorldReader::Result), or
  // none.
  std::shared_ptr<SceneSize::Counted> counted;
  // What the read does to the world once it has taken it (set by whoever
  // runs the request; none: nothing).
  std::unique_ptr<WorldReader::Preparation> preparation;

 protected:
  ~VrmlURL() override;
  SbBool startData() override;
  SbBool processData(const char *bytes, unsigned int count) override;
  SbBool finishData() override;
  void endData() override;
  // A world still being read when its transfer ends completes once it has
  // been read.
  SbBool completesLater() override;

 private:
  // Gathers the first line (the bytes before its newline, at most 79 of
  // them) from as many chunks as it comes in, and judges it once it is
  // whole: at its newline, at 79 bytes, or at the end of the data (atEnd).
  // FALSE, with URL_NOT_VRML, when plain data does not begin with a scene
  // header.
  SbBool checkFirstLine(const char *bytes, unsigned int count, SbBool atEnd);
  // Reads the world from the size bytes mapped at map (NULL when none)
  // from the file open as fd (both kept until the read ends) into scene,
  // or sets errorCode to why not. A world too large to read within one
  // slice goes on from the event loop: TRUE then, and the fetch completes
  // once it has been read.
  SbBool readWorld(void *map, size_t size, int fd, SbBool trusted);
  // Takes what the read made; ends it.
  void takeReading();
  // Ends a read under way (what it made goes), the mapping and the file.
  void endReading();
  static void readSliceCB(XtPointer data, XtIntervalId *id);
  static void handOverCB(XtPointer data, XtIntervalId *id);
  XtAppContext loopContext();
  WorldReader::Reading *reading = nullptr;
  void *readMap = nullptr;
  size_t readMapSize = 0;
  int readFd = -1;
  XtIntervalId readTimer = 0;
  // When the last slice of the read ended.
  std::chrono::steady_clock::time_point lastSliceEnd{};
  char firstLine[80];
  int firstLineLength;
};

#endif
