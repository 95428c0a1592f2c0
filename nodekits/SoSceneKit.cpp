/*
 * Lays out a scene's cameras, lights and children under one top separator, and keeps the active
 * camera as the whichChild of the switch holding the camera kits.
 */
#include "SoSceneKit.h"

#include "SoCameraKit.h"
#include "SoSFLong.h"
#include "SoSwitch.h"

SO_KIT_SOURCE(SoSceneKit);

void SoSceneKit::initClass() { SO_KIT_INIT_CLASS(SoSceneKit, SoBaseKit, "SceneKit"); }

SoSceneKit::SoSceneKit() {
  SO_KIT_CONSTRUCTOR(SoSceneKit);
  SO_KIT_ADD_CATALOG_ENTRY(topSeparator, "SoSeparator", "SoSeparator", TRUE, "this", "", FALSE);
  SO_KIT_ADD_CATALOG_LIST_ENTRY(cameraList, "SoSwitch", TRUE, "topSeparator", "", "SoCameraKit", TRUE);
  // A plain group does not restore state, so lights set here still shine on childList, which is
  // traversed after it.
  SO_KIT_ADD_CATALOG_LIST_ENTRY(lightList, "SoGroup", TRUE, "topSeparator", "", "SoLightKit", TRUE);
  SO_KIT_ADD_CATALOG_LIST_ENTRY(childList, "SoGroup", TRUE, "topSeparator", "", "SoShapeKit", TRUE);
  SO_KIT_ADD_LIST_ITEM_TYPE(childList, "SoSeparatorKit");
  SO_KIT_INIT_INSTANCE();
  setPart("cameraList[0]", new SoCameraKit);
  // The camera has to be in the list first: 0 must be below the child count, and on an empty list
  // the call would be ignored.
  setCameraNumber(0);
}

SoSceneKit::~SoSceneKit() {}

int SoSceneKit::getCameraNumber() {
  SoGroup *container = getContainerNode("cameraList", TRUE);
  if (container == nullptr || !container->isOfType(SoSwitch::getClassTypeId())) return -1;
  return static_cast<SoSwitch *>(container)->whichChild.getValue();
}

void SoSceneKit::setCameraNumber(int camNum) {
  SoGroup *container = getContainerNode("cameraList", TRUE);
  if (container == nullptr || !container->isOfType(SoSwitch::getClassTypeId())) return;
  if (camNum < 0 || camNum < container->getNumChildren()) static_cast<SoSwitch *>(container)->whichChild = camNum;
}
