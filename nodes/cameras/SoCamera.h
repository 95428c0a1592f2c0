#ifndef GLIMMORA_SOCAMERA_H
#define GLIMMORA_SOCAMERA_H

#include "SbViewVolume.h"
#include "SbViewportRegion.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"
#include "SoSubNode.h"

class SbBox3f;
class SbVec2f;
class SoPath;

// Sets the projection and viewing transformation of what follows, fitting
// its view volume to the viewport as viewportMapping says.
class SoCamera : public SoNode {
  SO_NODE_ABSTRACT_HEADER(SoCamera);

 public:
  enum ViewportMapping {
    CROP_VIEWPORT_FILL_FRAME = 0,
    CROP_VIEWPORT_LINE_FRAME = 1,
    CROP_VIEWPORT_NO_FRAME = 2,
    ADJUST_CAMERA = 3,
    LEAVE_ALONE = 4
  };

  SoSFEnum viewportMapping;
  SoSFVec3f position;
  SoSFRotation orientation;
  SoSFFloat aspectRatio;
  SoSFFloat nearDistance;
  SoSFFloat farDistance;
  SoSFFloat focalDistance;

  // Turns the camera to look at a point without rolling it.
  void pointAt(const SbVec3f &targetPoint);
  // Multiplies the height (angle) by factor; 0 changes nothing.
  virtual void scaleHeight(float scaleFactor) = 0;
  // The view volume for an aspect ratio (0: the aspectRatio field).
  virtual SbViewVolume getViewVolume(float useAspectRatio = 0.0f) const = 0;

  // Moves the camera so that the box of the graph or path fills the view.
  void viewAll(SoNode *sceneRoot, const SbViewportRegion &vpRegion, float slack = 1.0f);
  void viewAll(SoPath *path, const SbViewportRegion &vpRegion, float slack = 1.0f);

  // The part of the viewport the camera draws into.
  SbViewportRegion getViewportBounds(const SbViewportRegion &region) const;

  // The sub-pixel offset of a pass of a multi-pass render, in pixels;
  // (0,0) for a pass outside 0..numPasses-1.
  static void getJitterSample(int numPasses, int curPass, SbVec2f &samplePoint);

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void rayPick(SoRayPickAction *action) override;

 protected:
  SoCamera();
  ~SoCamera() override;

  virtual void viewBoundingBox(const SbBox3f &box, float aspect, float slack) = 0;
  // The projection offset of a pass in normalised device units.
  virtual void jitter(int numPasses, int curPass, const SbViewportRegion &vpReg, SbVec3f &jitterAmount) const;

 private:
  void viewAllOf(SoNode *node, SoPath *path, const SbViewportRegion &vpRegion, float slack);
  void computeView(const SbViewportRegion &vpReg, SbViewVolume &viewVol, SbBool &changeRegion);
  void setElements(SoAction *action, SbViewVolume &viewVol, SbBool setRegion, const SbViewportRegion &vpReg,
                   SbBool doJitter, const SbVec3f &jitterAmount);
  // The view this camera sets in a viewport: the elements of doAction.
  void setView(SoAction *action, const SbViewportRegion &vpReg);
  void drawFrame(SoGLRenderAction *action, const SbViewportRegion &vpReg, const SbViewportRegion &croppedReg);
};

#endif
