#ifndef GLIMMORA_ASCIITEXT_H
#define GLIMMORA_ASCIITEXT_H

#include <GL/glu.h>

#include "SbBox2f.h"
#include "SbVec2f.h"
#include "SbVec3f.h"
#include "SoMFFloat.h"
#include "SoMFString.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoShape.h"

class SoOutlineFontCache;
class SoPrimitiveVertex;

// VRML 1.0's text: lines drawn as flat faces in the z = 0 plane with the
// outline fonts of the font name and size elements, one line below the
// other (font size x spacing apart), each optionally stretched to a width
// by spacing its characters out. Control characters and codes above 127
// are drawn as "?". Never shows sides or a back, whatever the profile.
class AsciiText : public SoShape {
  SO_NODE_HEADER(AsciiText);

 public:
  enum Justification { LEFT = 0x01, RIGHT = 0x02, CENTER = 0x03 };

  AsciiText();

  SoMFString string;
  SoSFFloat spacing;
  SoSFEnum justification;
  // Width of each line; 0 or less (or none given) is its natural width.
  SoMFFloat width;

  void GLRender(SoGLRenderAction *action) override;
  void rayPick(SoRayPickAction *action) override;

  // The most characters of one line that are laid out, drawn, picked and
  // bounded: a longer line is cut there (with one warning per node), so
  // that one string cannot hold every redraw for its millions of glyphs.
  static const int maxLineCharacters = 1024;

 protected:
  ~AsciiText() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;
  SoDetail *createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                 const SoPrimitiveVertex *v3, SoPickedPoint *pp) override;

 private:
  SbBool setupFontCache(SoState *state, SbBool forRender);
  // Line i as drawn: cut to maxLineCharacters, control characters and
  // codes above 127 as "?".
  SbString shownLine(int line);
  // The width asked for line i (0 when none).
  float lineWidth(int line) const;
  // Where line i starts for the width w.
  SbVec2f getStringOffset(int line, float w);
  // The space added after each character of the line to stretch it to w.
  float extraSpacing(const SbString &text, float w);
  void getFrontBBox(SbBox2f &box);
  void renderFront(SoGLRenderAction *action, const SbString &text, float w, GLUtriangulatorObj *tobj);
  // Hands a generated triangle to the node's triangle callbacks.
  static void emitTriangle(SoShape *shape, SoAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                           const SoPrimitiveVertex *v3);

  SoOutlineFontCache *myFont;
  SbBool warnedLongLine;
};

#endif
