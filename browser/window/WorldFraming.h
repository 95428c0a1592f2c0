#ifndef GLIMMORA_WORLDFRAMING_H
#define GLIMMORA_WORLDFRAMING_H

#include <functional>

#include "SbBox3f.h"
#include "SbViewportRegion.h"

class SoCamera;
class SoIdleSensor;
class SoNode;
class SoNodeSensor;
class SoSensor;
class VistaPoints;

// A world without a camera of its own is shown through one the window
// makes and aims at the whole world. The world grows as its inlines
// arrive: as long as the user has not moved the view since, each arrival
// that changes the world's bounds aims the camera at the whole world
// again (from the event loop, once the inline is in place), and the
// viewers' motion is sized to it. Once the user has moved the view, it
// stays where the user put it.
class WorldFraming {
 public:
  // What the framing works on (the window gives it).
  struct Target {
    // The viewport of the viewer the world is shown in (a default one
    // while there is none), and the camera it has (NULL: none).
    std::function<SbViewportRegion()> viewport;
    std::function<SoCamera *()> shownCamera;
    // The world's entry view goes back to the latest framing.
    VistaPoints *vistaPoints = nullptr;
    // The viewers' motion is sized to the world again.
    std::function<void()> rescale;
  };

  explicit WorldFraming(Target target);
  ~WorldFraming();
  WorldFraming(const WorldFraming &) = delete;
  WorldFraming &operator=(const WorldFraming &) = delete;

  // world was just framed through camera, which the shown viewer has:
  // its later changes frame it again.
  void follow(SoNode *world, SoCamera *camera);
  // Frames nothing more (another world, or one with a camera).
  void stop();

 private:
  // A change in the world: when an inline's children changed, it is
  // framed again from the loop.
  static void worldChangedCB(void *framing, SoSensor *sensor);
  static void inlineArrivedCB(void *framing, SoSensor *sensor);
  // The camera shows what the last framing left (the user has not moved
  // the view since).
  bool untouched() const;
  void frameAgain();

  Target target;
  SoNodeSensor *sensor;        // at once, at every change of the world
  SoIdleSensor *arrival;       // after an inline's arrival
  SoCamera *camera = nullptr;  // referenced
  SoCamera *framed = nullptr;  // referenced: the camera's values after the last framing
  SbBox3f bounds;              // the world's bounds at the last framing
};

#endif
