#ifndef GLIMMORA_SOHIGHLIGHTPROPERTIES_H
#define GLIMMORA_SOHIGHLIGHTPROPERTIES_H

// The property nodes both highlight render actions start their highlight
// graph with: unlit, red, lines of width 3 and full pattern, no texture,
// each overriding what the scene sets.

class SbColor;
class SoBaseColor;
class SoDrawStyle;
class SoLightModel;
class SoPath;
class SoSeparator;
class SoTexture2;

struct SoHighlightProperties {
  SoLightModel *lightModel;
  SoBaseColor *baseColor;
  SoDrawStyle *drawStyle;
  SoTexture2 *texture;

  // Makes the four nodes and adds them to root in this order.
  void build(SoSeparator *root);

  void setColor(const SbColor &c);
  const SbColor &getColor() const;
  void setLinePattern(unsigned short pattern);
  unsigned short getLinePattern() const;
  void setLineWidth(float width);
  float getLineWidth() const;
};

// Appends the child indices of selected (which starts at the selection
// node ending path) to path.
void appendSelectedPath(SoPath *path, const SoPath *selected);

#endif
