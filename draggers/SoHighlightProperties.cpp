/*
 * Builds four property nodes under a given root and then lets callers read or change color, line
 * pattern and line width through the nodes' own fields. The accessors follow the pointers that
 * build() sets, so build() has to run first.
 */
#include "SoHighlightProperties.h"

#include "SoBaseColor.h"
#include "SoDrawStyle.h"
#include "SoLightModel.h"
#include "SoPath.h"
#include "SoSeparator.h"
#include "SoTexture2.h"

void SoHighlightProperties::build(SoSeparator *root) {
  lightModel = new SoLightModel;
  lightModel->model = SoLightModel::BASE_COLOR;
  baseColor = new SoBaseColor;
  baseColor->rgb.setValue(1.0f, 0.0f, 0.0f);
  drawStyle = new SoDrawStyle;
  drawStyle->style = SoDrawStyle::LINES;
  drawStyle->lineWidth = 3.0f;
  drawStyle->linePattern = 0xffff;
  texture = new SoTexture2;
  lightModel->setOverride(TRUE);
  baseColor->setOverride(TRUE);
  drawStyle->setOverride(TRUE);
  texture->setOverride(TRUE);
  root->addChild(lightModel);
  root->addChild(baseColor);
  root->addChild(drawStyle);
  root->addChild(texture);
}

void SoHighlightProperties::setColor(const SbColor &c) { baseColor->rgb.setValue(c); }
const SbColor &SoHighlightProperties::getColor() const { return baseColor->rgb[0]; }
void SoHighlightProperties::setLinePattern(unsigned short pattern) { drawStyle->linePattern = pattern; }
unsigned short SoHighlightProperties::getLinePattern() const { return drawStyle->linePattern.getValue(); }
void SoHighlightProperties::setLineWidth(float width) { drawStyle->lineWidth = width; }
float SoHighlightProperties::getLineWidth() const { return drawStyle->lineWidth.getValue(); }

void appendSelectedPath(SoPath *path, const SoPath *selected) {
  // Starts at 1 because index 0 belongs to the head node, which path already ends in. A selected
  // path of three nodes therefore appends two indices, and one of a single node appends nothing.
  for (int i = 1; i < selected->getFullLength(); i++) path->append(selected->getIndex(i));
}
