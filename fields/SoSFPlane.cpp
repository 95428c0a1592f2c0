/*
 * Reads and writes a plane as four numbers, the normal and then the distance, and stores a read
 * plane through setValue, so that reading also notifies.
 */
#include "SoSFPlane.h"

SO_SFIELD_SOURCE(SoSFPlane, SbPlane, const SbPlane &)

SbBool SoSFPlane::readValueOf(SoInput *in, SbPlane &p) {
  SbVec3f normal;
  float distance;
  // The numbers collect in locals first, so p changes only when all four have arrived.
  if (!(in->read(normal[0]) && in->read(normal[1]) && in->read(normal[2]) && in->read(distance))) return FALSE;
  p = SbPlane(normal, distance);
  return TRUE;
}

void SoSFPlane::writeValueOf(SoOutput *out, const SbPlane &p) {
  const SbVec3f &normal = p.getNormal();
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 3; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(normal[i]);
  }
  // Two blanks set the distance apart from the normal in text; binary output has no separators.
  if (text) out->write("  ");
  out->write(p.getDistanceFromOrigin());
}

SbBool SoSFPlane::readValue(SoInput *in) {
  SbPlane p;
  if (!readValueOf(in, p)) return FALSE;
  setValue(p);
  return TRUE;
}

void SoSFPlane::writeValue(SoOutput *out) const { writeValueOf(out, value); }
