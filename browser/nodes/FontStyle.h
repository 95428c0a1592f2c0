#ifndef GLIMMORA_FONTSTYLE_H
#define GLIMMORA_FONTSTYLE_H

#include "SoFont.h"
#include "SoSFBitMask.h"
#include "SoSFEnum.h"

// VRML 1.0's font node: a family and a style choose one of twelve outline
// fonts by PostScript name, for the font name element; the size goes to
// the font size element. The name field it inherits is never read.
class FontStyle : public SoFont {
  SO_NODE_HEADER(FontStyle);

 public:
  enum Family { SERIF = 0, SANS = 1, TYPEWRITER = 2 };
  enum Style { NONE = 0, BOLD = 1, ITALIC = 2 };

  FontStyle();

  SoSFEnum family;
  SoSFBitMask style;

  // The PostScript names, entry family x 4 + style.
  static const char *const fontList[12];

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~FontStyle() override;
};

#endif
