#ifndef GLIMMORA_SOCAMERAKIT_H
#define GLIMMORA_SOCAMERAKIT_H

#include "SoBaseKit.h"

// A camera with its own transform, both inside a transform separator (the
// transform reaches the camera only). Starts with a perspective camera.
class SoCameraKit : public SoBaseKit {
  SO_KIT_HEADER(SoCameraKit);
  SO_KIT_CATALOG_ENTRY_HEADER(transformGroup);
  SO_KIT_CATALOG_ENTRY_HEADER(transform);
  SO_KIT_CATALOG_ENTRY_HEADER(camera);

 public:
  SoCameraKit();

 protected:
  ~SoCameraKit() override;
};

#endif
