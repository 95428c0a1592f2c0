#ifndef GLIMMORA_SOBOXHIGHLIGHTRENDERACTION_H
#define GLIMMORA_SOBOXHIGHLIGHTRENDERACTION_H

#include "SoHighlightProperties.h"
#include "SbColor.h"
#include "SoGLRenderAction.h"

class SoCube;
class SoMatrixTransform;
class SoPath;
class SoSeparator;
class SoTranslation;

// Draws a scene, then a wire box around the bounding box of every path
// selected by the first SoSelection node in it. The shared search and
// bounding-box actions make one application at a time the rule.
class SoBoxHighlightRenderAction : public SoGLRenderAction {
  SO_ACTION_HEADER(SoBoxHighlightRenderAction)

 public:
  SoBoxHighlightRenderAction();
  SoBoxHighlightRenderAction(const SbViewportRegion &viewportRegion, int suppressInitialSends = 0);
  ~SoBoxHighlightRenderAction() override;

  static void initClass();

  void apply(SoNode *node) override;
  void apply(SoPath *path) override;
  void apply(const SoPathList &pathList, SbBool obeysRules = FALSE) override;

  void setColor(const SbColor &c);
  const SbColor &getColor();
  void setLinePattern(unsigned short pattern);
  unsigned short getLinePattern();
  void setLineWidth(float width);
  float getLineWidth();

 protected:
  // The box geometry of one path.
  void updateBbox(SoPath *p);

  SoSeparator *highlightRoot;
  // The light-model, base-colour, draw-style and texture nodes.
  SoHighlightProperties props;
  SoTranslation *translation;
  SoMatrixTransform *matrix;
  SoCube *cube;
  SbBool highlightVisible;
  SoPath *selectionPath;

 private:
  void buildHighlightGraph();
};

#endif
