/*
 * Declares an upgrader that takes image, filter, wrap and transform settings from one old node.
 * Sharing rests on findTexture2 and matches, which deal in current SoTexture2 nodes, while a
 * sensor callback reports deletions.
 */
#ifndef GLIMMORA_SOV1TEXTURE2_H
#define GLIMMORA_SOV1TEXTURE2_H

#include "SoSFBitMask.h"
#include "SoSFColor.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFName.h"
#include "SoSFVec2f.h"
#include "SoUpgrader.h"

class SoTexture2;
class SoSensor;

// Old Texture2: texture and texture transform in one node. Old textures
// with equal settings become one shared texture.
class SoV1Texture2 : public SoUpgrader {
  SO_NODE_HEADER(SoV1Texture2);

 public:
  SoV1Texture2();
  enum Component { NULL_COMPONENT = 0, INTENSITY = 1, TRANSPARENCY = 2 };
  enum MinFilter {
    POINT = 0,
    BILINEAR = 1,
    MIPMAP_POINT = 2,
    MIPMAP_LINEAR = 3,
    MIPMAP_BILINEAR = 4,
    MIPMAP_TRILINEAR = 5
  };
  enum Wrap { REPEAT = 0, CLAMP = 1 };
  enum Model { MODULATE = 0, DECAL = 1, BLEND = 2 };

  SoSFBitMask component;
  SoSFName filename;
  SoSFEnum minFilter;
  SoSFEnum magFilter;
  SoSFEnum wrapS;
  SoSFEnum wrapT;
  SoSFEnum model;
  SoSFColor blendColor;
  SoSFVec2f translation;
  SoSFVec2f scaleFactor;
  SoSFFloat rotation;
  SoSFVec2f center;

  SoNode *createNewNode() override;

 private:
  // The pointer is passed by reference so that the texture can come back beside the SbBool result.
  SbBool findTexture2(SoTexture2 *&texture);
  SbBool matches(SoTexture2 *texture) const;
  // Static because a sensor takes a plain function; it has no upgrader instance except what data
  // may carry.
  static void nodeDeletedCB(void *data, SoSensor *sensor);

 protected:
  ~SoV1Texture2() override;
};

#endif
