#ifndef GLIMMORA_VISTAPOINTS_H
#define GLIMMORA_VISTAPOINTS_H

#include "SbString.h"
#include "SoBaseList.h"

class SoCamera;
class SoNode;
class SoSwitch;

// The viewpoints of the world on display: its only camera, or the
// children of its switch named "Cameras". The list holds a copy of each
// as the world defined it, so choosing a viewpoint restores it.
class VistaPoints : public SoBaseList {
 public:
  VistaPoints() = default;
  ~VistaPoints();

  void clearCameraInfo();
  // The first camera or switch given wins; later ones are ignored.
  void setCameraInfo(SoCamera *camera);
  void setCameraInfo(SoSwitch *cameras);
  void chooseEntryCamera();
  void chooseCamera(int index);
  // Only with a switch: the first child of that name; no match changes nothing.
  void chooseCamera(const SbString &name);
  // Like chooseCamera(index), taking the field values of values.
  void chooseCamera(int index, SoCamera *values);
  SoNode *getChosenCamera() const;
  int getNumCameras() const { return getLength(); }
  SoNode *getCamera(int index) const;
  // A viewer has put now in the world where old was (the walk viewer
  // shows an orthographic viewpoint through a perspective camera): the
  // viewpoint goes on with now, under old's name.
  void cameraReplaced(SoCamera *old, SoCamera *now);

  int getEntryIndex() const { return entryIndex; }
  int getChosenIndex() const { return chosenIndex; }
  SoSwitch *getCameraSwitch() const { return cameraSwitch; }

 private:
  void choose(int index, const SoNode *values);

  int entryIndex = -1;
  int chosenIndex = -1;
  SoSwitch *cameraSwitch = nullptr;
  SoCamera *camera = nullptr;
};

#endif
