#ifndef GLIMMORA_VRMLTEXTURE2_H
#define GLIMMORA_VRMLTEXTURE2_H

#include "SbString.h"
#include "SoTexture2.h"

class VrmlTexture2;

// Asks for the image at url for node (the request queue stores it into the
// node's image field when it has arrived).
typedef void VrmlTexture2FetchURLCB(const SbString &url, void *userData, VrmlTexture2 *node);

// The browser's Texture2: its file name is a URL relative to the world, and
// the image is asked for through a hook the first time a render reaches
// the node, never read by the node itself. Every "Texture2" read after
// initClass is one.
class VrmlTexture2 : public SoTexture2 {
  SO_NODE_HEADER(VrmlTexture2);

 public:
  VrmlTexture2();

  // The absolute URL of the image (set by whoever read the world).
  SbString expandedURL;
  // Set when the world that names the image came from a server: then the
  // image is never read from a local file.
  SbBool namedByServer = FALSE;
  // Set when the file name changed and no image has arrived since.
  int fetchPending;
  // Set once the hook was called for the pending file name.
  int fetchRequested;

  static void setFetchURLCallBack(VrmlTexture2FetchURLCB *cb, void *data);
  // Textures are drawn (and fetched) only while this is set.
  static int doRenderTraversal;

  void requestImageFromURL();

  void GLRender(SoGLRenderAction *action) override;
  // The file name without the fetched pixels.
  void write(SoWriteAction *action) override;

 protected:
  ~VrmlTexture2() override;
  SbBool readInstance(SoInput *in, unsigned short flags) override;

  static void urlFilenameChangedCB(void *data, SoSensor *sensor);
  static void urlImageChangedCB(void *data, SoSensor *sensor);

 private:
  static VrmlTexture2FetchURLCB *fetchURLcb;
  static void *fetchURLdata;
};

#endif
