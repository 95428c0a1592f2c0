// Scene text shared by the default geometry of the rotation draggers
// (internal, not installed).
#ifndef GLIMMORA_DRAGGERS_ROTATEGEOMETRY_H
#define GLIMMORA_DRAGGERS_ROTATEGEOMETRY_H

// The 33 points of a closed unit circle in the XZ plane, 11.25 degrees apart.
#define GLIMMORA_CIRCLE_POINTS                                                                                     \
  "1 0 0, 0.980785 0 0.19509, 0.92388 0 0.382683, 0.83147 0 0.55557, 0.707107 0 0.707107, 0.55557 0 0.83147,\n"    \
  "0.382683 0 0.92388, 0.19509 0 0.980785, 0 0 1, -0.19509 0 0.980785, -0.382683 0 0.92388, -0.55557 0 0.83147,\n" \
  "-0.707107 0 0.707107, -0.83147 0 0.55557, -0.92388 0 0.382683, -0.980785 0 0.19509, -1 0 0,\n"                  \
  "-0.980785 0 -0.19509, -0.92388 0 -0.382683, -0.83147 0 -0.55557, -0.707107 0 -0.707107, -0.55557 0 -0.83147,\n" \
  "-0.382683 0 -0.92388, -0.19509 0 -0.980785, 0 0 -1, 0.19509 0 -0.980785, 0.382683 0 -0.92388,\n"                \
  "0.55557 0 -0.83147, 0.707107 0 -0.707107, 0.83147 0 -0.55557, 0.92388 0 -0.382683, 0.980785 0 -0.19509, 1 0 0"

// The circle group named name: normals equal to the points, one polyline.
#define GLIMMORA_CIRCLE_GROUP(name)                                                                     \
  " DEF " name                                                                                          \
  " Group { NormalBinding { value PER_VERTEX }\n"                                                       \
  "  Coordinate3 { point [ " GLIMMORA_CIRCLE_POINTS " ] }\n  Normal { vector [ " GLIMMORA_CIRCLE_POINTS \
  " ] }\n  LineSet { } }\n"

// Eight vertical lines of a unit cylinder from y = -1 to 1 and its top and
// bottom circles (circle: the name of the circle group).
#define GLIMMORA_CAGE_CORE(circle)                                                                      \
  "  NormalBinding { value PER_VERTEX }\n"                                                              \
  "  Coordinate3 { point [ -1 -1 0, -1 1 0, 1 -1 0, 1 1 0, 0 -1 1, 0 1 1, 0 -1 -1, 0 1 -1,\n"           \
  "   0.707107 -1 0.707107, 0.707107 1 0.707107, -0.707107 -1 0.707107, -0.707107 1 0.707107,\n"        \
  "   -0.707107 -1 -0.707107, -0.707107 1 -0.707107, 0.707107 -1 -0.707107, 0.707107 1 -0.707107 ] }\n" \
  "  Normal { vector [ -1 0 0, -1 0 0, 1 0 0, 1 0 0, 0 0 1, 0 0 1, 0 0 -1, 0 0 -1,\n"                   \
  "   0.707107 0 0.707107, 0.707107 0 0.707107, -0.707107 0 0.707107, -0.707107 0 0.707107,\n"          \
  "   -0.707107 0 -0.707107, -0.707107 0 -0.707107, 0.707107 0 -0.707107, 0.707107 0 -0.707107 ] }\n"   \
  "  LineSet { numVertices [ 2, 2, 2, 2, 2, 2, 2, 2 ] }\n"                                              \
  "  Translation { translation 0 1 0 } USE " circle                                                     \
  "\n"                                                                                                  \
  "  Translation { translation 0 -2 0 } USE " circle "\n"

// Material lines of the rotators and feedback.
#define GLIMMORA_GREY "Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }"
#define GLIMMORA_YELLOW "Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }"
#define GLIMMORA_VIOLET "Material { diffuseColor 0.25 0.05 0.36 emissiveColor 0.25 0.05 0.36 }"
#define GLIMMORA_BRIGHT_VIOLET "Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 }"

// A feedback resource: unpickable, lines of width 2, then body.
#define GLIMMORA_FEEDBACK(name, material, body)                                         \
  " DEF " name " Separator { renderCaching ON PickStyle { style UNPICKABLE } " material \
  " DrawStyle { lineWidth 2 }\n  LightModel { model PHONG } Texture2 { } " body " }\n"

#endif
