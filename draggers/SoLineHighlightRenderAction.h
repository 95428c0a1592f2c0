#ifndef GLIMMORA_SOLINEHIGHLIGHTRENDERACTION_H
#define GLIMMORA_SOLINEHIGHLIGHTRENDERACTION_H

#include "SoHighlightProperties.h"
#include "SbColor.h"
#include "SoGLRenderAction.h"

class SoSeparator;

// Draws a scene, then every path selected by the first SoSelection node in
// it once more as unlit lines of the highlight colour, width and pattern.
class SoLineHighlightRenderAction : public SoGLRenderAction {
  SO_ACTION_HEADER(SoLineHighlightRenderAction)

 public:
  SoLineHighlightRenderAction();
  SoLineHighlightRenderAction(const SbViewportRegion &viewportRegion, int suppressInitialSends = 0);
  ~SoLineHighlightRenderAction() override;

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

  // The highlight graph (its four property nodes between applications).
  SoSeparator *getHighlightRoot() const { return highlightRoot; }

 protected:
  SoSeparator *highlightRoot;
  // The light-model, base-colour, draw-style and texture nodes.
  SoHighlightProperties props;
  SbBool highlightVisible;

 private:
  void buildHighlightGraph();
};

#endif
