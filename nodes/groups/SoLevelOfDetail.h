#ifndef GLIMMORA_SOLEVELOFDETAIL_H
#define GLIMMORA_SOLEVELOFDETAIL_H

#include "SoGroup.h"
#include "SoMFFloat.h"
#include "SoSubNode.h"

class SoGetBoundingBoxAction;

// A group that draws one of its children, chosen by how many square
// pixels its subgraph covers on the screen: child i when the area is at
// least screenArea[i] and below every earlier value.
class SoLevelOfDetail : public SoGroup {
  SO_NODE_HEADER(SoLevelOfDetail);

 public:
  SoLevelOfDetail();
  explicit SoLevelOfDetail(int nChildren);

  SoMFFloat screenArea;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void rayPick(SoRayPickAction *action) override;

 protected:
  ~SoLevelOfDetail() override;

 private:
  // Shared by every level of detail; made on first use.
  static SoGetBoundingBoxAction *bboxAction;
};

#endif
