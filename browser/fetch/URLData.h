#ifndef GLIMMORA_URLDATA_H
#define GLIMMORA_URLDATA_H

#include "SbString.h"

class SoCamera;

// One visited world of the history: its title and URL and, once left,
// the view that was in use.
class URLData {
 public:
  URLData() = default;
  ~URLData();
  URLData(const URLData &) = delete;
  URLData &operator=(const URLData &) = delete;

  void setTitleAndLocation(const SbString &newTitle, const SbString &newLocation);
  // Keeps a copy of camera (NULL: none) and the viewpoint index.
  void setCameraInfo(SoCamera *camera, int index);

  SbString title;
  SbString location;
  SoCamera *camera = nullptr;
  int cameraIndex = -1;
};

#endif
