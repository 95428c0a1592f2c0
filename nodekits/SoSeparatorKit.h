#ifndef GLIMMORA_SOSEPARATORKIT_H
#define GLIMMORA_SOSEPARATORKIT_H

#include "SoBaseKit.h"
#include "SoSFEnum.h"

class SoFieldSensor;
class SoSensor;
class SoSeparator;

// A separator with pick style, appearance, units, transform and texture
// transform, and a list of child kits. Its caching and culling fields
// are forwarded to whatever separator is its top separator.
class SoSeparatorKit : public SoBaseKit {
  SO_KIT_HEADER(SoSeparatorKit);
  SO_KIT_CATALOG_ENTRY_HEADER(topSeparator);
  SO_KIT_CATALOG_ENTRY_HEADER(pickStyle);
  SO_KIT_CATALOG_ENTRY_HEADER(appearance);
  SO_KIT_CATALOG_ENTRY_HEADER(units);
  SO_KIT_CATALOG_ENTRY_HEADER(transform);
  SO_KIT_CATALOG_ENTRY_HEADER(texture2Transform);
  SO_KIT_CATALOG_ENTRY_HEADER(childList);

 public:
  enum CacheEnabled { OFF = 0, ON = 1, AUTO = 2 };

  SoSFEnum renderCaching;
  SoSFEnum boundingBoxCaching;
  SoSFEnum renderCulling;
  SoSFEnum pickCulling;

  SoSeparatorKit();

  SbBool affectsState() const override { return FALSE; }

 protected:
  ~SoSeparatorKit() override;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;
  void setDefaultOnNonWritingFields() override;
  // Connects (or disconnects) dest's four fields from the kit's.
  void connectSeparatorFields(SoSeparator *dest, SbBool onOff);
  // Lets the sensor hear the top separator field (part fields are
  // otherwise quiet) while connections are up.
  void watchTopSeparator();
  static void fieldSensorCB(void *data, SoSensor *sensor);

 private:
  SoFieldSensor *fieldSensor;
  SoSeparator *oldTopSep;
};

#endif
