// The texture node and the texture transformation.
#include "SoTexture2.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "RgbImage.h"
#include "SbRotation.h"
#include "SoCallbackAction.h"
#include "SoFieldSensor.h"
#include "SoGLCacheContextElement.h"
#include "SoGLRenderAction.h"
#include "SoGLTextureImageElement.h"
#include "SoGetMatrixAction.h"
#include "SoInput.h"
#include "SoPickAction.h"
#include "SoTexture2Transform.h"
#include "SoTextureBlendColorElement.h"
#include "SoTextureImageElement.h"
#include "SoTextureMatrixElement.h"
#include "SoTextureModelElement.h"
#include "SoTextureWrapSElement.h"
#include "SoTextureWrapTElement.h"
#include "propertyrules.h"

namespace {
// The largest image a file may give (bytes of pixels): sizes come from
// the file and are not trusted.
constexpr size_t maxImageBytes = size_t(64) << 20;
}  // namespace

// The constant above works out to 67108864 bytes, so a 4096 by 4096 image of four channels just
// fits and one more row is refused.
SO_NODE_SOURCE(SoTexture2);

void SoTexture2::initClass() { SO_NODE_INIT_CLASS(SoTexture2, SoNode, "Texture2"); }

// A renderList of -1 means that no display list exists; renderListContext has a meaning only while
// there is one.
SoTexture2::SoTexture2() : renderList(-1), renderListContext(0) {
  SO_NODE_CONSTRUCTOR(SoTexture2);
  SO_NODE_ADD_FIELD(filename, (""));
  SO_NODE_ADD_FIELD(image, (SbVec2s(0, 0), 0, nullptr));
  SO_NODE_ADD_FIELD(wrapS, (REPEAT));
  SO_NODE_ADD_FIELD(wrapT, (REPEAT));
  SO_NODE_ADD_FIELD(model, (MODULATE));
  SO_NODE_ADD_FIELD(blendColor, (SbColor(0.0f, 0.0f, 0.0f)));
  // The names have to be defined before SO_NODE_SET_ENUM_TYPE ties a field to them.
  SO_NODE_DEFINE_ENUM_VALUE("Wrap", "REPEAT", REPEAT);
  SO_NODE_DEFINE_ENUM_VALUE("Wrap", "CLAMP", CLAMP);
  SO_NODE_DEFINE_ENUM_VALUE("Model", "MODULATE", MODULATE);
  SO_NODE_DEFINE_ENUM_VALUE("Model", "DECAL", DECAL);
  SO_NODE_DEFINE_ENUM_VALUE("Model", "BLEND", BLEND);
  SO_NODE_SET_ENUM_TYPE(wrapS, "Wrap");
  SO_NODE_SET_ENUM_TYPE(wrapT, "Wrap");
  SO_NODE_SET_ENUM_TYPE(model, "Model");

  imageSensor = new SoFieldSensor(imageChangedCB, this);
  // Priority 0 makes a sensor run at once when its field changes rather than wait in a queue, so
  // no traversal comes between a change and its effect on the other field and the display list.
  imageSensor->setPriority(0);
  imageSensor->attach(&image);
  filenameSensor = new SoFieldSensor(filenameChangedCB, this);
  filenameSensor->setPriority(0);
  filenameSensor->attach(&filename);
  isBuiltIn = TRUE;
}

SoTexture2::~SoTexture2() {
  freeRenderList(nullptr);
  delete imageSensor;
  delete filenameSensor;
}

// Forgetting the list after freeing it makes a second call do nothing, so each place that changes
// the image can call this without asking whether a list exists.
void SoTexture2::freeRenderList(SoState *state) {
  if (renderList == -1) return;
  // The list is freed under the context it was made in, which need not be the one now rendering.
  SoGLCacheContextElement::freeList(state, renderListContext, static_cast<unsigned long>(renderList), 1);
  renderList = -1;
}

SbBool SoTexture2::readInstance(SoInput *in, unsigned short flags) {
  // With the sensor off, reading the name does not start a load by itself; the load is run below,
  // after the fields are read. The result tells only whether the read worked: an image file that
  // fails to load still gives TRUE and leaves the image empty.
  filenameSensor->detach();
  SbBool ok = SoNode::readInstance(in, flags);
  if (ok && !filename.isDefault()) filenameChanged();
  filenameSensor->attach(&filename);
  return ok;
}

void SoTexture2::filenameChangedCB(void *data, SoSensor *) { static_cast<SoTexture2 *>(data)->filenameChanged(); }

// Loads the named file into the image field. A failed load is stored as an image of size 0 by 0
// with no pixels, so the pixels of the former file do not stay behind.
void SoTexture2::filenameChanged() {
  int w = 0, h = 0, nc = 0;
  unsigned char *bytes = nullptr;
  if (!readImage(filename.getValue(), w, h, nc, bytes)) {
    w = h = nc = 0;
  }
  // The image sensor must be off while the field is written: imageChangedCB would otherwise clear
  // the very filename being loaded.
  imageSensor->detach();
  image.setValue(SbVec2s(static_cast<short>(w), static_cast<short>(h)), nc, bytes);
  // Although it holds pixels, image counts as default, which leaves filename as the field that was
  // set.
  image.setDefault(TRUE);
  delete[] bytes;
  // With its sensor detached, imageChangedCB does not drop the old display list, so it is done
  // here.
  freeRenderList(nullptr);
  imageSensor->attach(&image);
}

// The mirror of filenameChanged: the filename sensor is off during the reset, or clearing the name
// would load an empty image over the one just set.
void SoTexture2::imageChangedCB(void *data, SoSensor *) {
  SoTexture2 *t = static_cast<SoTexture2 *>(data);
  t->filenameSensor->detach();
  t->filename.setValue("");
  t->filename.setDefault(TRUE);
  t->filenameSensor->attach(&t->filename);
  t->freeRenderList(nullptr);
}

// Stricter than readRGBFile: a partly read image is thrown away here. On TRUE the caller owns
// bytes and frees it with delete[]; an empty name also gives TRUE, with null bytes and zero sizes.
SbBool SoTexture2::readImage(const SbString &fname, int &w, int &h, int &nc, unsigned char *&bytes) {
  w = h = nc = 0;
  bytes = nullptr;
  if (fname.getLength() == 0) return TRUE;
  SbBool complete = FALSE;
  int rw = 0, rh = 0, rnc = 0;
  unsigned char *pixels = readRGBFile(fname, rw, rh, rnc, complete);
  if (pixels == nullptr || !complete) {
    delete[] pixels;
    return FALSE;
  }
  w = rw;
  h = rh;
  nc = rnc;
  bytes = pixels;
  return TRUE;
}

unsigned char *SoTexture2::readRGBFile(const SbString &fname, int &w, int &h, int &nc, SbBool &complete) {
  w = h = nc = 0;
  complete = FALSE;
  SoInput in;
  if (!in.openFile(fname.getString())) return nullptr;
  FILE *fp = in.getCurFile();
  if (fp == nullptr) return nullptr;
  // The image library reads through a descriptor of its own, from the
  // start of the file whatever the input has read ahead.
  int fd = dup(fileno(fp));
  if (fd < 0) return nullptr;
  // A descriptor made by dup shares its file position with the original, so this moves the input's
  // position too; nothing reads from that input afterwards.
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return nullptr;
  }
  RgbImage *img = fiopen(fd, "r", 0, 0, 0, 0, 0);
  if (img == nullptr) {
    close(fd);
    return nullptr;
  }
  const unsigned xs = img->xsize, ys = img->ysize, zs = img->zsize;
  // Sizes that no texture can have, or an image too large to hold, are a
  // failure rather than a huge allocation.
  const size_t count = size_t(xs) * size_t(ys) * size_t(zs);
  // The range of each size is tested as well as the product: 32767 is the largest value that fits
  // the shorts of SbVec2s in filenameChanged.
  if (xs < 1 || ys < 1 || zs < 1 || zs > 4 || xs > 32767 || ys > 32767 || count > maxImageBytes) {
    iclose(img);
    return nullptr;
  }
  // The trailing parentheses zero the buffer, so rows that are not reached after a failed read
  // hold 0 rather than stray memory.
  unsigned char *pixels = new (std::nothrow) unsigned char[count]();
  if (pixels == nullptr) {
    iclose(img);
    return nullptr;
  }
  std::vector<uint16_t> row(xs);
  complete = TRUE;
  for (unsigned y = 0; complete && y < ys; y++) {
    for (unsigned c = 0; c < zs; c++) {
      if (getrow(img, row.data(), y, c) < 0) {
        // The break leaves only the channel loop; the cleared flag then ends the row loop through
        // its condition.
        complete = FALSE;
        break;
      }
      // A row arrives one channel at a time and is spread into interleaved pixels: with xs 4 and
      // zs 3, channel 1 of pixel 2 in row 1 goes to (1 * 4 + 2) * 3 + 1 = 19.
      for (unsigned x = 0; x < xs; x++) pixels[(size_t(y) * xs + x) * zs + c] = static_cast<unsigned char>(row[x]);
    }
  }
  iclose(img);
  w = static_cast<int>(xs);
  h = static_cast<int>(ys);
  nc = static_cast<int>(zs);
  return pixels;
}

// Sets all but the image, which callback and GLRender add themselves. An ignored field leaves the
// value an earlier node put in the state.
void SoTexture2::doAction(SoAction *action) {
  SoState *state = action->getState();
  if (!wrapS.isIgnored()) SoTextureWrapSElement::set(state, this, wrapS.getValue());
  if (!wrapT.isIgnored()) SoTextureWrapTElement::set(state, this, wrapT.getValue());
  if (!model.isIgnored()) SoTextureModelElement::set(state, this, model.getValue());
  if (!blendColor.isIgnored()) SoTextureBlendColorElement::set(state, this, blendColor.getValue());
}

void SoTexture2::callback(SoCallbackAction *action) {
  doAction(action);
  if (image.isIgnored()) return;
  SbVec2s size;
  int nc = 0;
  const unsigned char *bytes = image.getValue(size, nc);
  SoTextureImageElement::set(action->getState(), this, size, nc, bytes);
}

void SoTexture2::GLRender(SoGLRenderAction *action) {
  doAction(action);
  if (image.isIgnored()) return;
  SoState *state = action->getState();
  SbVec2s size;
  int nc = 0;
  const unsigned char *bytes = image.getValue(size, nc);
  // Read from the state and not from the field, since an ignored model field leaves an earlier
  // node's model in force; doAction must therefore have run first.
  const int32_t texModel = SoTextureModelElement::get(state);
  // DECAL needs colour and BLEND a luminance image: the other
  // combinations set no texture.
  if ((nc < 3 && texModel == DECAL) || (nc > 2 && texModel == BLEND)) return;
  const int context = SoGLCacheContextElement::get(state);
  // The list is rebuilt when there is none or when it belongs to another context. Only one is
  // kept, so rendering by turns in two contexts rebuilds it at each switch.
  if (renderList == -1 || renderListContext != context) {
    freeRenderList(state);
    // Passing -1 asks the element for a new list, whose number it returns; the other branch passes
    // the number kept from before.
    renderList = SoGLTextureImageElement::set(state, this, size, nc, bytes, -1);
    renderListContext = context;
  } else {
    SoGLTextureImageElement::set(state, this, size, nc, bytes, renderList);
  }
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoTexture2Transform);

void SoTexture2Transform::initClass() { SO_NODE_INIT_CLASS(SoTexture2Transform, SoNode, "Texture2Transform"); }

SoTexture2Transform::SoTexture2Transform() {
  SO_NODE_CONSTRUCTOR(SoTexture2Transform);
  SO_NODE_ADD_FIELD(translation, (SbVec2f(0.0f, 0.0f)));
  SO_NODE_ADD_FIELD(rotation, (0.0f));
  SO_NODE_ADD_FIELD(scaleFactor, (SbVec2f(1.0f, 1.0f)));
  SO_NODE_ADD_FIELD(center, (SbVec2f(0.0f, 0.0f)));
  isBuiltIn = TRUE;
}

SoTexture2Transform::~SoTexture2Transform() {}

namespace {
// A default field is skipped to save a multiplication, which is right because each default here
// stands for the identity or, for center, no shift.
SbBool isSet(const SoField &f) { return !f.isIgnored() && !f.isDefault(); }

SbVec3f in3(const SbVec2f &v) { return SbVec3f(v[0], v[1], 0.0f); }

// The pieces of a texture transformation in the order they are applied to
// the matrix; `step` gets each piece's matrix and that of its inverse.
template <class Step>
void texturePieces(const SoTexture2Transform &t, Step step) {
  // Both matrices are reused from piece to piece, so step must use them before it returns.
  SbMatrix m, inv;
  if (isSet(t.translation)) {
    m.setTranslate(in3(t.translation.getValue()));
    inv.setTranslate(-in3(t.translation.getValue()));
    step(m, inv);
  }
  // The two center pieces enclose rotation and scale and are made only as a pair. Since the last
  // piece acts first on a coordinate, center 0.5 and scale 2 take 1 to 0.5, then 1, then 1.5.
  const SbBool centred = isSet(t.center);
  if (centred) {
    m.setTranslate(in3(t.center.getValue()));
    inv.setTranslate(-in3(t.center.getValue()));
    step(m, inv);
  }
  if (isSet(t.rotation)) {
    const SbRotation r(SbVec3f(0.0f, 0.0f, 1.0f), t.rotation.getValue());
    m.setRotate(r);
    inv.setRotate(r.inverse());
    step(m, inv);
  }
  if (isSet(t.scaleFactor)) {
    const SbVec2f &s = t.scaleFactor.getValue();
    m.setScale(SbVec3f(s[0], s[1], 1.0f));
    // A factor of 0 has no reciprocal; 0 stands in for it, so the result stays finite but does not
    // undo the scale.
    inv.setScale(SbVec3f(s[0] != 0.0f ? 1.0f / s[0] : 0.0f, s[1] != 0.0f ? 1.0f / s[1] : 0.0f, 1.0f));
    step(m, inv);
  }
  if (centred) {
    m.setTranslate(-in3(t.center.getValue()));
    inv.setTranslate(in3(t.center.getValue()));
    step(m, inv);
  }
}
}  // namespace

void SoTexture2Transform::doAction(SoAction *action) {
  SoState *state = action->getState();
  texturePieces(*this, [&](const SbMatrix &m, const SbMatrix &) { SoTextureMatrixElement::mult(state, this, m); });
}

// The matrix takes each piece on the left and the inverse takes the opposite piece on the right,
// because the inverse of a product reverses its order. Changing one side alone would break the
// pair.
void SoTexture2Transform::getMatrix(SoGetMatrixAction *action) {
  texturePieces(*this, [&](const SbMatrix &m, const SbMatrix &inv) {
    action->getTextureMatrix().multLeft(m);
    action->getTextureInverse().multRight(inv);
  });
}

SO_NODE_RUN_METHOD(SoTexture2Transform, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoTexture2Transform, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoTexture2Transform, pick, SoPickAction, doAction)
