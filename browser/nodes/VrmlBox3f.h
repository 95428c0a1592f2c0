#ifndef GLIMMORA_VRMLBOX3F_H
#define GLIMMORA_VRMLBOX3F_H

#include "SbBox3f.h"

class SbMatrix;

// A box that can tell, slab by slab, whether it lies outside the clip
// space of a combined view matrix.
class VrmlBox3f : public SbBox3f {
 public:
  VrmlBox3f() = default;
  explicit VrmlBox3f(const SbBox3f &box) : SbBox3f(box) {}

  // TRUE when the box, carried through m (row vectors) into clip space,
  // lies wholly outside the view. Bit i of bits (x, y, z slab) set means
  // the slab still has to be tested; a slab the box lies wholly inside has
  // its bit cleared.
  SbBool outside(const SbMatrix &m, int &bits) const;
};

#endif
