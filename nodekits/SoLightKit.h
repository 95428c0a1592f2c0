#ifndef GLIMMORA_SOLIGHTKIT_H
#define GLIMMORA_SOLIGHTKIT_H

#include "SoBaseKit.h"

// A light with its own transform and an optional icon under its own
// separator. Starts with a directional light.
class SoLightKit : public SoBaseKit {
  SO_KIT_HEADER(SoLightKit);
  SO_KIT_CATALOG_ENTRY_HEADER(transformGroup);
  SO_KIT_CATALOG_ENTRY_HEADER(transform);
  SO_KIT_CATALOG_ENTRY_HEADER(light);
  SO_KIT_CATALOG_ENTRY_HEADER(iconSeparator);
  SO_KIT_CATALOG_ENTRY_HEADER(icon);

 public:
  SoLightKit();

 protected:
  ~SoLightKit() override;
};

#endif
