#ifndef GLIMMORA_SOAPPEARANCEKIT_H
#define GLIMMORA_SOAPPEARANCEKIT_H

#include "SoBaseKit.h"

// A flat set of appearance properties: light model, environment, draw
// style, material, complexity, texture and font. No part exists by default.
class SoAppearanceKit : public SoBaseKit {
  SO_KIT_HEADER(SoAppearanceKit);
  SO_KIT_CATALOG_ENTRY_HEADER(lightModel);
  SO_KIT_CATALOG_ENTRY_HEADER(environment);
  SO_KIT_CATALOG_ENTRY_HEADER(drawStyle);
  SO_KIT_CATALOG_ENTRY_HEADER(material);
  SO_KIT_CATALOG_ENTRY_HEADER(complexity);
  SO_KIT_CATALOG_ENTRY_HEADER(texture2);
  SO_KIT_CATALOG_ENTRY_HEADER(font);

 public:
  SoAppearanceKit();

 protected:
  ~SoAppearanceKit() override;
};

#endif
