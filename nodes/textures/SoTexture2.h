#ifndef GLIMMORA_SOTEXTURE2_H
#define GLIMMORA_SOTEXTURE2_H

#include "SoSFColor.h"
#include "SoSFEnum.h"
#include "SoSFImage.h"
#include "SoSFString.h"
#include "SoSubNode.h"

class SoFieldSensor;
class SoSensor;
class SoState;

// A 2D texture for the shapes after it, read from an RGB image file named
// by `filename` or given in `image`; setting either clears the other.
class SoTexture2 : public SoNode {
  SO_NODE_HEADER(SoTexture2);

 public:
  enum Model { MODULATE = 0x2100, DECAL = 0x2101, BLEND = 0x0BE2 };
  enum Wrap { REPEAT = 0x2901, CLAMP = 0x2900 };

  SoTexture2();

  SoSFString filename;
  SoSFImage image;
  SoSFEnum wrapS;
  SoSFEnum wrapT;
  SoSFEnum model;
  SoSFColor blendColor;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;

  // Reads an RGB image file found through the toolkit's file search into
  // pixels made with new[] (rows from the bottom, each pixel its channels
  // in file order); complete is FALSE when a row could not be read (the
  // rows before it are kept). NULL when the file cannot be opened or has
  // sizes no texture can have. Also used by the browser's image readers.
  static unsigned char *readRGBFile(const SbString &fname, int &w, int &h, int &nc, SbBool &complete);

 protected:
  ~SoTexture2() override;
  SbBool readInstance(SoInput *in, unsigned short flags) override;

  static void filenameChangedCB(void *data, SoSensor *sensor);
  static void imageChangedCB(void *data, SoSensor *sensor);

  // Releases the texture's display list (state may be NULL).
  void freeRenderList(SoState *state);

  // Priority-0 sensors that keep filename and image in step.
  SoFieldSensor *imageSensor;
  SoFieldSensor *filenameSensor;

 private:
  // Reads an RGB image file; answers FALSE (and an empty image) when it
  // cannot be read.
  static SbBool readImage(const SbString &fname, int &w, int &h, int &nc, unsigned char *&bytes);
  void filenameChanged();

  int renderList;
  int renderListContext;
};

#endif
