#include "VrmlTexture2.h"

#include "SoFieldSensor.h"
#include "SoGLRenderAction.h"
#include "SoWriteAction.h"

SO_NODE_SOURCE(VrmlTexture2);

VrmlTexture2FetchURLCB *VrmlTexture2::fetchURLcb = nullptr;
void *VrmlTexture2::fetchURLdata = nullptr;
int VrmlTexture2::doRenderTraversal = TRUE;

void VrmlTexture2::initClass() {
  classTypeId = SoType::createType(SoTexture2::getClassTypeId(), "Texture2", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
  parentFieldData = SoTexture2::getFieldDataPtr();
  SoType::overrideType(SoTexture2::getClassTypeId(), createInstance);
}

VrmlTexture2::VrmlTexture2() : fetchPending(FALSE), fetchRequested(FALSE) {
  SO_NODE_CONSTRUCTOR(VrmlTexture2);
  isBuiltIn = TRUE;
  // The image comes from the request queue: a new file name only marks it
  // as wanted, and a new image keeps the file name.
  filenameSensor->setFunction(urlFilenameChangedCB);
  imageSensor->setFunction(urlImageChangedCB);
}

VrmlTexture2::~VrmlTexture2() {}

void VrmlTexture2::setFetchURLCallBack(VrmlTexture2FetchURLCB *cb, void *data) {
  fetchURLcb = cb;
  fetchURLdata = data;
}

void VrmlTexture2::requestImageFromURL() {
  fetchRequested = TRUE;
  // A program that fetches nothing draws the texture's shapes untextured.
  if (fetchURLcb != nullptr) fetchURLcb(expandedURL, fetchURLdata, this);
}

void VrmlTexture2::urlFilenameChangedCB(void *data, SoSensor *) {
  static_cast<VrmlTexture2 *>(data)->fetchPending = TRUE;
}

void VrmlTexture2::urlImageChangedCB(void *data, SoSensor *) {
  VrmlTexture2 *t = static_cast<VrmlTexture2 *>(data);
  t->fetchPending = FALSE;
  t->fetchRequested = FALSE;
  // The texture made from an earlier image is stale now.
  t->freeRenderList(nullptr);
}

SbBool VrmlTexture2::readInstance(SoInput *in, unsigned short flags) {
  filenameSensor->detach();
  SbBool ok = SoNode::readInstance(in, flags);
  if (ok && !filename.isDefault()) fetchPending = TRUE;
  filenameSensor->attach(&filename);
  return ok;
}

void VrmlTexture2::GLRender(SoGLRenderAction *action) {
  if (!doRenderTraversal) return;
  if (fetchPending && !fetchRequested) requestImageFromURL();
  SoTexture2::GLRender(action);
}

void VrmlTexture2::write(SoWriteAction *action) {
  if (filename.isDefault() || image.isDefault() || image.isIgnored()) {
    SoNode::write(action);
    return;
  }
  image.setDefault(TRUE);
  SoNode::write(action);
  image.setDefault(FALSE);
}
