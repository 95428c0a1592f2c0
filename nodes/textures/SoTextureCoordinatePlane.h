/*
 * Gives S and T as dot products of a point with two direction vectors, computed by GL through
 * setupTexGen or point by point in valueCallback; the two must agree.
 */
#ifndef GLIMMORA_SOTEXTURECOORDINATEPLANE_H
#define GLIMMORA_SOTEXTURECOORDINATEPLANE_H

#include "SbVec4f.h"
#include "SoSFVec3f.h"
#include "SoTextureCoordinateFunction.h"

// Texture coordinates as the distances of each point along two directions.
class SoTextureCoordinatePlane : public SoTextureCoordinateFunction {
  SO_NODE_HEADER(SoTextureCoordinatePlane);

 public:
  SoTextureCoordinatePlane();

  SoSFVec3f directionS;
  SoSFVec3f directionT;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoTextureCoordinatePlane() override;

 private:
  static void setupTexGen(void *node);
  static const SbVec4f &valueCallback(void *node, const SbVec3f &point, const SbVec3f &normal);
  // Backs the reference valueCallback returns, so each call overwrites the previous result.
  SbVec4f value;
};

#endif
