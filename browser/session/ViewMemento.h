#ifndef GLIMMORA_VIEWMEMENTO_H
#define GLIMMORA_VIEWMEMENTO_H

class SoCamera;

// The view of a world as a history entry keeps it: a copy of the camera
// in use (NULL: none) and the viewpoint chosen. The window hands it over
// as it leaves a world and takes it back when it returns; the session only
// keeps it. An empty one (taken() false) was not taken: no world was
// shown.
class ViewMemento {
 public:
  ViewMemento() = default;
  // Keeps a copy of camera.
  ViewMemento(SoCamera *camera, int index);
  ViewMemento(const ViewMemento &other);
  ViewMemento &operator=(const ViewMemento &other);
  ~ViewMemento();

  bool taken() const { return isTaken; }
  SoCamera *camera() const { return cam; }
  int index() const { return chosen; }

 private:
  SoCamera *cam = nullptr;  // referenced
  int chosen = -1;
  bool isTaken = false;
};

#endif
