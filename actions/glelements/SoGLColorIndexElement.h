#ifndef GLIMMORA_SOGLCOLORINDEXELEMENT_H
#define GLIMMORA_SOGLCOLORINDEXELEMENT_H

#include "SoGLListSendElement.h"
#include "SoReplacedListElement.h"

// Colour-map indices of the base colour in colour-index windows; in an
// overlay window an index is sent as the overlay's pixel value.
class SoGLColorIndexBase : public SoReplacedListElement<int32_t> {
 protected:
  SoGLColorIndexBase();
  static const int32_t defaultIndex;
};

class SoGLColorIndexElement : public SoGLListSendElement<SoGLColorIndexBase> {
  SO_ELEMENT_HEADER(SoGLColorIndexElement)

  static void set(SoState *state, SoNode *node, int32_t count, const int32_t *indices) {
    setList(classStackIndex, state, node, count, indices);
  }
  static const SoGLColorIndexElement *getInstance(SoState *state) {
    return static_cast<const SoGLColorIndexElement *>(getConstElement(state, classStackIndex));
  }
  void send(int index);

 protected:
  void setElt(int32_t count, const int32_t *indices) override;
  // Colour indices are never sent at init.
  void sendDefault() override {}
};

// The pixel value of overlay colour index (clamped to 0..7; 0 for 0),
// from the table the GL widget fills.
unsigned long getOverlayPixelKRV(int index);
// Fills that table with the 8 cells allocated for the overlay planes.
void setOverlayPixelsKRV(const unsigned long pixels[8]);

#endif
