#ifndef GLIMMORA_SOTRACKBALLDRAGGER_H
#define GLIMMORA_SOTRACKBALLDRAGGER_H

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbTime.h"
#include "SbVec3f.h"
#include "SoDragger.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"

class SbCylinderPlaneProjector;
class SbSphereSectionProjector;
class SoFieldSensor;
class SoSensor;
class SoTimerSensor;

// An invisible ball with three stripes around its X, Y and Z axes and an
// optional fourth stripe around an axis the user places. Dragging the ball
// turns it freely, a stripe about that stripe's axis; Alt scales it
// uniformly, Shift places the user axis. A rotation released together with
// its last motion keeps spinning on a timer. rotation and scaleFactor
// follow the motion matrix both ways.
class SoTrackballDragger : public SoDragger {
  SO_KIT_HEADER(SoTrackballDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(surroundScale);
  SO_KIT_CATALOG_ENTRY_HEADER(antiSquish);
  SO_KIT_CATALOG_ENTRY_HEADER(rotatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator);
  SO_KIT_CATALOG_ENTRY_HEADER(rotatorActive);
  SO_KIT_CATALOG_ENTRY_HEADER(XRotatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(XRotator);
  SO_KIT_CATALOG_ENTRY_HEADER(XRotatorActive);
  SO_KIT_CATALOG_ENTRY_HEADER(YRotatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(YRotator);
  SO_KIT_CATALOG_ENTRY_HEADER(YRotatorActive);
  SO_KIT_CATALOG_ENTRY_HEADER(ZRotatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(ZRotator);
  SO_KIT_CATALOG_ENTRY_HEADER(ZRotatorActive);
  SO_KIT_CATALOG_ENTRY_HEADER(userAxisRotation);
  SO_KIT_CATALOG_ENTRY_HEADER(userAxisSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(userAxis);
  SO_KIT_CATALOG_ENTRY_HEADER(userAxisActive);
  SO_KIT_CATALOG_ENTRY_HEADER(userRotatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(userRotator);
  SO_KIT_CATALOG_ENTRY_HEADER(userRotatorActive);

 public:
  enum DragMode {
    IDLE,
    BALL_ROTATE,
    X_STRIPE_ROTATE,
    Y_STRIPE_ROTATE,
    Z_STRIPE_ROTATE,
    UNIFORM_SCALE,
    USER_AXIS_PLACE,
    USER_STRIPE_ROTATE,
    SPIN
  };

  SoTrackballDragger();

  SoSFRotation rotation;
  SoSFVec3f scaleFactor;

  SbBool isAnimationEnabled() const { return spinAllowed; }
  // FALSE also stops a spin under way.
  void setAnimationEnabled(SbBool newVal);
  DragMode getDragMode() const { return dragMode; }
  const SbVec3f &getUserAxisDirection() const { return userAxisDirection; }

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

  // All looks normal (FALSE) or active (TRUE); a hidden user axis stays hidden.
  void setAllPartsActive(SbBool onOrOff);

 protected:
  ~SoTrackballDragger() override;

  void setDefaultOnNonWritingFields() override;
  // The looks of the current drag mode.
  void setHighlights();

  void dragStart();
  void drag();
  void dragFinish();
  SbBool rotateDrag();
  SbBool scaleDrag();
  SbBool userStripeDrag();
  void resetSpinStuff();
  void spinAnimate();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void finishCB(void *, SoDragger *dragger);
  static void metaKeyChangeCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);
  static void spinSensorCB(void *data, SoSensor *sensor);

  SoFieldSensor *rotationSensor;
  SoFieldSensor *scaleFactorSensor;

 private:
  // Ball space (that of the antiSquish part) to world space and back.
  void getBallMatrices(SbMatrix &partToLocal, SbMatrix &ballToWorld, SbMatrix &worldToBall);
  // Hides the user parts when the direction lies near a principal axis,
  // else shows them in their active look.
  void showUserAxisFor(const SbVec3f &direction);
  void invalidateSurroundScale();
  void addSample(const SbRotation &increment, const SbTime &time);

  DragMode dragMode = IDLE;
  SbVec3f rotationAxis;
  SbVec3f userAxisDirection;
  SbSphereSectionProjector *ballProjector;
  SbCylinderPlaneProjector *stripeProjector;
  SbBool altDown = FALSE;
  SbBool shiftDown = FALSE;
  SbVec3f lastWorldHit;
  SbMatrix lastMotionMatrix;
  SbBool spinAllowed = TRUE;
  SbTime lastEventTime;
  SbTime lastFrameTime;
  SbTime spinInterval;
  SoTimerSensor *spinSensor;
  SbRotation *rotationSamples;
  SbTime *timeSamples;
  int firstSample = 0;
  int lastSample = -1;
  SbVec3f spinAxis;
  float spinSpeed = 0.0f;
  SbBool measureSpin = FALSE;
  SbBool startedWhileSpinning = FALSE;

  static const char geomBuffer[];
};

#endif
