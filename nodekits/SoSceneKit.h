#ifndef GLIMMORA_SOSCENEKIT_H
#define GLIMMORA_SOSCENEKIT_H

#include "SoBaseKit.h"

// A whole scene: camera kits under a switch (one camera active), light
// kits and child kits. Starts with one camera kit, selected.
class SoSceneKit : public SoBaseKit {
  SO_KIT_HEADER(SoSceneKit);
  SO_KIT_CATALOG_ENTRY_HEADER(topSeparator);
  SO_KIT_CATALOG_ENTRY_HEADER(cameraList);
  SO_KIT_CATALOG_ENTRY_HEADER(lightList);
  SO_KIT_CATALOG_ENTRY_HEADER(childList);

 public:
  SoSceneKit();

  // The selected camera (the camera switch's whichChild), or -1.
  int getCameraNumber();
  // A negative number or one below the number of cameras; others are
  // ignored.
  void setCameraNumber(int camNum);
  SbBool affectsState() const override { return FALSE; }

 protected:
  ~SoSceneKit() override;
};

#endif
