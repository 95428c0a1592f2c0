#ifndef GLIMMORA_SOGLLINEWIDTHELEMENT_H
#define GLIMMORA_SOGLLINEWIDTHELEMENT_H

#include "SoGLLazyElement.h"
#include "SoLineWidthElement.h"

// Sends the line width, scaled from points to pixels.
class SoGLLineWidthElement : public SoGLLazyElement<SoLineWidthElement, float> {
  SO_ELEMENT_HEADER(SoGLLineWidthElement)

  void init(SoState *state) override;
  void push(SoState *state) override;

 protected:
  void send() override;

 private:
  // The state of init or the last push (for the viewport's resolution).
  SoState *pushedOrInitState = nullptr;
};

#endif
