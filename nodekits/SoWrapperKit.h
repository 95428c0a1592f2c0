#ifndef GLIMMORA_SOWRAPPERKIT_H
#define GLIMMORA_SOWRAPPERKIT_H

#include "SoSeparatorKit.h"

// A separator kit that also holds a local transform and a "contents"
// separator into which any subgraph can be put.
class SoWrapperKit : public SoSeparatorKit {
  SO_KIT_HEADER(SoWrapperKit);
  SO_KIT_CATALOG_ENTRY_HEADER(localTransform);
  SO_KIT_CATALOG_ENTRY_HEADER(contents);

 public:
  SoWrapperKit();

 protected:
  ~SoWrapperKit() override;
};

#endif
