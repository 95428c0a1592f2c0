#ifndef GLIMMORA_SOTEXT2_H
#define GLIMMORA_SOTEXT2_H

#include "SoMFString.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoShape.h"

class SoBitmapFontCache;

// Lines of text drawn as screen-aligned bitmaps at the node's local
// origin: the glyphs keep their pixel size whatever the camera distance.
class SoText2 : public SoShape {
  SO_NODE_HEADER(SoText2);

 public:
  enum Justification { LEFT = 0x01, RIGHT = 0x02, CENTER = 0x03 };

  SoText2();

  SoMFString string;
  SoSFFloat spacing;
  SoSFEnum justification;

  void GLRender(SoGLRenderAction *action) override;
  void rayPick(SoRayPickAction *action) override;

 protected:
  ~SoText2() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;

 private:
  // The start of line n relative to the projected origin, in pixels.
  SbVec3f getPixelStringOffset(int line);
  // Keeps the font cache when it is still valid (render validity while
  // rendering) or takes another; false when none can be had.
  SbBool setupFontCache(SoState *state, SbBool forRender);

  SoBitmapFontCache *myFont;
};

#endif
