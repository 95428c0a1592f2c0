#ifndef GLIMMORA_SOVIEWPORTREGIONELEMENT_H
#define GLIMMORA_SOVIEWPORTREGIONELEMENT_H

#include "SbViewportRegion.h"
#include "SoSubElement.h"

// The window and viewport an action works in.
class SoViewportRegionElement : public SoElement {
  SO_ELEMENT_HEADER(SoViewportRegionElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void set(SoState *state, const SbViewportRegion &region);
  // The empty region (a 0 x 0 window) when the state has none.
  static const SbViewportRegion &get(SoState *state);
  // The same, read by a camera to set the view: the caches open depend on
  // it only once something in them reads that view
  // (SoCacheElement::cameraReadsViewport).
  static const SbViewportRegion &getForView(SoState *state);

  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

 protected:
  virtual void setElt(const SbViewportRegion &region);

  SbViewportRegion viewportRegion;

 private:
  static SbViewportRegion *emptyViewportRegion;
};

#endif
