#ifndef GLIMMORA_SOFILE_H
#define GLIMMORA_SOFILE_H

#include "SoNode.h"
#include "SoSFString.h"
#include "SoSubNode.h"

class SoChildList;
class SoFieldSensor;
class SoGroup;
class SoSensor;

// Includes another scene file: the nodes read from the file named by
// `name` (looked up along the reader's directories) become hidden
// children that actions traverse in place of the node. Written, the node
// is only its name.
class SoFile : public SoNode {
  SO_NODE_HEADER(SoFile);

 public:
  SoFile();

  SoSFString name;

  // A new, unreferenced group holding copies of the included nodes.
  SoGroup *copyChildren() const;

  SoChildList *getChildren() const override { return children; }

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void pick(SoPickAction *action) override;

  // How deep File nodes may include one another.
  enum { MAX_NESTING = 32 };

 protected:
  ~SoFile() override;
  SbBool readInstance(SoInput *in, unsigned short flags) override;

 private:
  // Loads the named file and appends its nodes to the hidden children.
  static void nameChangedCB(void *data, SoSensor *sensor);

  SoChildList *children;
  SoFieldSensor *nameSensor;
  SbBool readOK = TRUE;
  // Whether the file may be opened without the reader's access check:
  // as trusted as the scene the node was read from.
  SbBool trusted = TRUE;
};

#endif
