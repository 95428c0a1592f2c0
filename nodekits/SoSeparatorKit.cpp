/*
 * Relays the kit's four caching and culling fields to the node currently in topSeparator,
 * following it when that node is replaced. The constructor builds the parts, creates the sensor
 * and turns connections on. From then on a change of the topSeparator field reaches fieldSensorCB,
 * which moves the field connections from the old separator to the new one. oldTopSep records the
 * connected separator and holds a reference to it, so it must change only together with the
 * connections.
 */
#include "SoSeparatorKit.h"

#include "SoFieldSensor.h"
#include "SoSeparator.h"

SO_KIT_SOURCE(SoSeparatorKit);

void SoSeparatorKit::initClass() { SO_KIT_INIT_CLASS(SoSeparatorKit, SoBaseKit, "SeparatorKit"); }

SoSeparatorKit::SoSeparatorKit() : fieldSensor(nullptr), oldTopSep(nullptr) {
  SO_KIT_CONSTRUCTOR(SoSeparatorKit);
  SO_KIT_ADD_CATALOG_ENTRY(topSeparator, "SoSeparator", "SoSeparator", TRUE, "this", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(pickStyle, "SoPickStyle", "SoPickStyle", TRUE, "topSeparator", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(appearance, "SoAppearanceKit", "SoAppearanceKit", TRUE, "topSeparator", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(units, "SoUnits", "SoUnits", TRUE, "topSeparator", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(transform, "SoTransform", "SoTransform", TRUE, "topSeparator", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(texture2Transform, "SoTexture2Transform", "SoTexture2Transform", TRUE, "topSeparator", "",
                           TRUE);
  // The container is a separator, so state changed by child kits does not leak to parts placed
  // after the list, such as SoShapeKit's shape.
  SO_KIT_ADD_CATALOG_LIST_ENTRY(childList, "SoSeparator", TRUE, "topSeparator", "", "SoShapeKit", TRUE);
  SO_KIT_ADD_LIST_ITEM_TYPE(childList, "SoSeparatorKit");
  SO_KIT_ADD_FIELD(renderCaching, (AUTO));
  SO_KIT_ADD_FIELD(boundingBoxCaching, (AUTO));
  SO_KIT_ADD_FIELD(renderCulling, (AUTO));
  SO_KIT_ADD_FIELD(pickCulling, (AUTO));
  SO_NODE_DEFINE_ENUM_VALUE("CacheEnabled", "OFF", OFF);
  SO_NODE_DEFINE_ENUM_VALUE("CacheEnabled", "ON", ON);
  SO_NODE_DEFINE_ENUM_VALUE("CacheEnabled", "AUTO", AUTO);
  SO_NODE_SET_ENUM_TYPE(renderCaching, "CacheEnabled");
  SO_NODE_SET_ENUM_TYPE(boundingBoxCaching, "CacheEnabled");
  SO_NODE_SET_ENUM_TYPE(renderCulling, "CacheEnabled");
  SO_NODE_SET_ENUM_TYPE(pickCulling, "CacheEnabled");
  SO_KIT_INIT_INSTANCE();
  fieldSensor = new SoFieldSensor(fieldSensorCB, this);
  // Priority 0 makes the sensor fire at once during notification instead of waiting in the delay
  // queue.
  fieldSensor->setPriority(0);
  setUpConnections(TRUE, TRUE);
}

SoSeparatorKit::~SoSeparatorKit() {
  if (oldTopSep != nullptr) oldTopSep->unref();
  oldTopSep = nullptr;
  delete fieldSensor;
}

void SoSeparatorKit::watchTopSeparator() {
  if (fieldSensor == nullptr || !connectionsSetUp) return;
  topSeparator.enableNotify(TRUE);
  if (fieldSensor->getAttachedField() != &topSeparator) fieldSensor->attach(&topSeparator);
  // Attaching does not fire the sensor, so the callback is run by hand to pick up a separator that
  // is already in the field.
  fieldSensorCB(this, nullptr);
}

// A call that finds nothing to change returns onOff and one that does the work returns !onOff, so
// a caller can restore the earlier state.
SbBool SoSeparatorKit::setUpConnections(SbBool onOff, SbBool doItAlways) {
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  if (onOff) {
    SoBaseKit::setUpConnections(onOff, FALSE);
    // Set before watchTopSeparator, which returns at once while this is still off.
    connectionsSetUp = onOff;
    connectSeparatorFields(oldTopSep, TRUE);
    watchTopSeparator();
  } else {
    if (fieldSensor != nullptr && fieldSensor->getAttachedField() != nullptr) fieldSensor->detach();
    topSeparator.enableNotify(FALSE);
    connectSeparatorFields(oldTopSep, FALSE);
    SoBaseKit::setUpConnections(onOff, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

void SoSeparatorKit::connectSeparatorFields(SoSeparator *dest, SbBool onOff) {
  SoSFEnum *const mine[] = {&renderCaching, &boundingBoxCaching, &renderCulling, &pickCulling};
  relayCachingFields(mine, dest, onOff);
}

void SoSeparatorKit::relayCachingFields(SoSFEnum *const sources[4], SoSeparator *dest, SbBool onOff) {
  if (dest == nullptr) return;
  SoSFEnum *theirs[] = {&dest->renderCaching, &dest->boundingBoxCaching, &dest->renderCulling, &dest->pickCulling};
  for (int i = 0; i < 4; i++) {
    if (!onOff) {
      theirs[i]->disconnect();
      continue;
    }
    SoField *source = nullptr;
    if (!theirs[i]->isConnected() || !theirs[i]->getConnectedField(source) || source != sources[i])
      theirs[i]->connectFrom(sources[i]);
  }
}

void SoSeparatorKit::fieldSensorCB(void *data, SoSensor *) {
  SoSeparatorKit *kit = static_cast<SoSeparatorKit *>(data);
  SoNode *top = kit->topSeparator.getValue();
  if (top == kit->oldTopSep) return;
  // The field has already let go of the old separator; the kit's own reference keeps it alive for
  // this disconnect.
  kit->connectSeparatorFields(kit->oldTopSep, FALSE);
  // Anything but a separator counts as none: oldTopSep becomes null and nothing is connected.
  SoSeparator *now =
      (top != nullptr && top->isOfType(SoSeparator::getClassTypeId())) ? static_cast<SoSeparator *>(top) : nullptr;
  if (now != nullptr) now->ref();
  if (kit->oldTopSep != nullptr) kit->oldTopSep->unref();
  kit->oldTopSep = now;
  kit->connectSeparatorFields(now, TRUE);
}

void SoSeparatorKit::setDefaultOnNonWritingFields() {
  topSeparator.setDefault(TRUE);
  SoBaseKit::setDefaultOnNonWritingFields();
}
