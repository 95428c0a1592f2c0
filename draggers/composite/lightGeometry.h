// Scene text shared by the default geometry of the light draggers
// (internal, not installed).
#ifndef GLIMMORA_DRAGGERS_LIGHTGEOMETRY_H
#define GLIMMORA_DRAGGERS_LIGHTGEOMETRY_H

// Twelve short rays along the diagonals of the three coordinate planes,
// from about 1.5 to about 1.875 from the centre, in the order xy, yz, xz.
#define GLIMMORA_LIGHT_RAYS                                                                       \
  "  Coordinate3 { point [ 1.0608 1.0608 0, 1.326 1.326 0, -1.0608 -1.0608 0, -1.326 -1.326 0,\n" \
  "   -1.0608 1.0608 0, -1.326 1.326 0, 1.0608 -1.0608 0, 1.326 -1.326 0,\n"                      \
  "   0 1.0608 1.0608, 0 1.326 1.326, 0 -1.0608 -1.0608, 0 -1.326 -1.326,\n"                      \
  "   0 -1.0608 1.0608, 0 -1.326 1.326, 0 1.0608 -1.0608, 0 1.326 -1.326,\n"                      \
  "   1.0608 0 1.0608, 1.326 0 1.326, -1.0608 0 -1.0608, -1.326 0 -1.326,\n"                      \
  "   -1.0608 0 1.0608, -1.326 0 1.326, 1.0608 0 -1.0608, 1.326 0 -1.326 ] }\n"                   \
  "  LineSet { numVertices [ 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 ] }\n"

#define GLIMMORA_LIGHT_GREY "Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }"
#define GLIMMORA_LIGHT_YELLOW "Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }"

#endif
