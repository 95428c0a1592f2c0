#ifndef GLIMMORA_SOGLPOINTSIZEELEMENT_H
#define GLIMMORA_SOGLPOINTSIZEELEMENT_H

#include "SoGLLazyElement.h"
#include "SoPointSizeElement.h"

// Sends the point size, scaled from points to pixels.
class SoGLPointSizeElement : public SoGLLazyElement<SoPointSizeElement, float> {
  SO_ELEMENT_HEADER(SoGLPointSizeElement)

  void init(SoState *state) override;
  void push(SoState *state) override;

 protected:
  void send() override;

 private:
  // The state of init or the last push (for the viewport's resolution).
  SoState *pushedOrInitState = nullptr;
};

#endif
