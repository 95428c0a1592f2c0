// The version-1 node upgraders: each reads an old node's fields in their old
// form and builds the current node, carrying over what the file set.
#include <cmath>

#include "SbPList.h"
#include "SbVec3f.h"
#include "SoDrawStyle.h"
#include "SoEnvironment.h"
#include "SoGroup.h"
#include "SoIndexedTriangleStripSet.h"
#include "SoInfo.h"
#include "SoLightModel.h"
#include "SoMaterial.h"
#include "SoNodeSensor.h"
#include "SoPickStyle.h"
#include "SoSeparator.h"
#include "SoShapeHints.h"
#include "SoText3.h"
#include "SoTexture2.h"
#include "SoTexture2Transform.h"
#include "SoTextureCoordinateEnvironment.h"
#include "SoTextureCoordinatePlane.h"
#include "SoUpgrader.h"
#include "SoV1CustomNode.h"
#include "SoV1DrawStyle.h"
#include "SoV1Environment.h"
#include "SoV1IndexedTriangleMesh.h"
#include "SoV1LayerGroup.h"
#include "SoV1LightModel.h"
#include "SoV1Material.h"
#include "SoV1PickStyle.h"
#include "SoV1Separator.h"
#include "SoV1ShapeHints.h"
#include "SoV1Text3.h"
#include "SoV1Texture2.h"
#include "SoV1TextureCoordinateCube.h"
#include "SoV1TextureCoordinateCylinder.h"
#include "SoV1TextureCoordinateEnvironment.h"
#include "SoV1TextureCoordinatePlane.h"
#include "SoV1TextureCoordinateSphere.h"
#include "v1upgrade.h"

namespace {
// A field counts as set once its default flag is cleared, even if the written value equals the
// default. SoV1Material relies on this to tell a written shininess of 0 from one that was left
// out.
bool isSet(const SoField &f) { return !f.isDefault(); }

// The copies below also move a connection read into the old field to the
// new one: the old node goes away after the upgrade, and with it the only
// reference an engine defined inside the connection may have had (a later
// USE of it would find a freed engine).

// The old field's value when the file set it; its ignore mark either way.
template <class F>
void copyWhenSet(F &to, const F &from) {
  // An unset field leaves the new node's own default standing, so the version-1 default is not
  // forced onto the new node.
  if (isSet(from)) to = from;
  // The mark is tested apart from the value because a file may mark a field as ignored without
  // giving it a value.
  if (from.isIgnored()) to.setIgnored(TRUE);
  // This stays outside the test on the value because a file may connect a field and write no value
  // for it.
  to.copyConnection(&from);
}
// The value and its ignore mark, only when the file set it.
template <class F>
void copyOnlyWhenSet(F &to, const F &from) {
  if (isSet(from)) {
    to = from;
    if (from.isIgnored()) to.setIgnored(TRUE);
  }
  to.copyConnection(&from);
}
// An enumeration carried by number (the old and new tables differ).
void copyEnumWhenSet(SoSFEnum &to, const SoSFEnum &from, bool onlyWhenSet) {
  // Carrying the bare number is right only where it means the same setting in both enumerations.
  // Pick styles, texture models and texture wraps are translated name by name instead.
  if (isSet(from)) to.setValue(from.getValue());
  // With onlyWhenSet true, an ignore mark on an unset field is dropped; with false it is carried
  // anyway. SoV1DrawStyle passes false and SoV1LightModel passes true.
  if (from.isIgnored() && (isSet(from) || !onlyWhenSet)) to.setIgnored(TRUE);
  to.copyConnection(&from);
}

// An SoInfo has no effect on rendering, so it can hold the place of an old node for which no
// working replacement is built. The node is returned without a reference, which leaves ownership
// to the caller.
SoInfo *infoNode(const char *text) {
  SoInfo *info = new SoInfo;
  info->string.setValue(text);
  return info;
}

// Coordinate enumeration shared by the old texture-coordinate functions.
#define SO_V1_COORD_FIELD()                              \
  do {                                                   \
    SO_NODE_ADD_FIELD(coord, (ALL));                     \
    SO_NODE_DEFINE_ENUM_VALUE("Coordinate", "S", S);     \
    SO_NODE_DEFINE_ENUM_VALUE("Coordinate", "T", T);     \
    SO_NODE_DEFINE_ENUM_VALUE("Coordinate", "ALL", ALL); \
    SO_NODE_SET_ENUM_TYPE(coord, "Coordinate");          \
  } while (0)
}  // namespace

// ---------------------------------------------------------------- DrawStyle
SO_NODE_SOURCE(SoV1DrawStyle);
void SoV1DrawStyle::initClass() { SO_V1_INIT_CLASS(SoV1DrawStyle, "DrawStyle"); }
// The values given to SO_NODE_ADD_FIELD are what an unwritten field reads as. The names of an
// enumeration must be defined before SO_NODE_SET_ENUM_TYPE, which ties the field to the names
// gathered up to then. The other constructors below follow the same order.
SoV1DrawStyle::SoV1DrawStyle() {
  SO_NODE_CONSTRUCTOR(SoV1DrawStyle);
  isBuiltIn = TRUE;
  SO_NODE_ADD_FIELD(style, (FILLED));
  SO_NODE_ADD_FIELD(lineWidth, (1));
  SO_NODE_ADD_FIELD(linePattern, (0xffff));
  SO_NODE_DEFINE_ENUM_VALUE("Style", "FILLED", FILLED);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "LINES", LINES);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "POINTS", POINTS);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "INVISIBLE", INVISIBLE);
  SO_NODE_SET_ENUM_TYPE(style, "Style");
}
SoV1DrawStyle::~SoV1DrawStyle() {}
SoNode *SoV1DrawStyle::createNewNode() {
  SoDrawStyle *ds = new SoDrawStyle;
  // The new width is a float, so the value is converted by hand instead of being assigned field to
  // field, and the ignore mark needs a line of its own.
  if (isSet(lineWidth)) ds->lineWidth.setValue(static_cast<float>(lineWidth.getValue()));
  if (lineWidth.isIgnored()) ds->lineWidth.setIgnored(TRUE);
  copyEnumWhenSet(ds->style, style, false);
  copyWhenSet(ds->linePattern, linePattern);
  return ds;
}

// -------------------------------------------------------------- Environment
SO_NODE_SOURCE(SoV1Environment);
void SoV1Environment::initClass() { SO_V1_INIT_CLASS(SoV1Environment, "Environment"); }
SoV1Environment::SoV1Environment() {
  SO_NODE_CONSTRUCTOR(SoV1Environment);
  isBuiltIn = TRUE;
  SO_NODE_ADD_FIELD(ambientIntensity, (0.2f));
  SO_NODE_ADD_FIELD(ambientColor, (1, 1, 1));
  SO_NODE_ADD_FIELD(attenuation, (0, 0, 1));
  SO_NODE_ADD_FIELD(fogType, (NONE));
  SO_NODE_ADD_FIELD(fogComputed, (PER_VERTEX));
  SO_NODE_ADD_FIELD(fogColor, (1, 1, 1));
  SO_NODE_ADD_FIELD(fogDensity, (0));
  SO_NODE_ADD_FIELD(fogNearDistance, (1));
  SO_NODE_ADD_FIELD(fogFarDistance, (10));
  SO_NODE_DEFINE_ENUM_VALUE("Type", "NONE", NONE);
  SO_NODE_DEFINE_ENUM_VALUE("Type", "LINEAR", LINEAR);
  SO_NODE_DEFINE_ENUM_VALUE("Type", "EXPONENTIAL", EXPONENTIAL);
  SO_NODE_DEFINE_ENUM_VALUE("Type", "EXPONENTIAL_SQUARED", EXPONENTIAL_SQUARED);
  SO_NODE_SET_ENUM_TYPE(fogType, "Type");
  SO_NODE_DEFINE_ENUM_VALUE("Computed", "PER_VERTEX", PER_VERTEX);
  SO_NODE_DEFINE_ENUM_VALUE("Computed", "PER_PIXEL", PER_PIXEL);
  SO_NODE_SET_ENUM_TYPE(fogComputed, "Computed");
}
SoV1Environment::~SoV1Environment() {}
SoNode *SoV1Environment::createNewNode() {
  SoEnvironment *env = new SoEnvironment;
  if (isSet(fogType)) {
    switch (fogType.getValue()) {
      case NONE:
        env->fogType = SoEnvironment::NONE;
        break;
      case LINEAR:
        env->fogType = SoEnvironment::HAZE;
        break;
      case EXPONENTIAL:
        env->fogType = SoEnvironment::SMOKE;
        break;
      case EXPONENTIAL_SQUARED:
        env->fogType = SoEnvironment::FOG;
        break;
      default:
        break;
    }
  }
  copyWhenSet(env->ambientIntensity, ambientIntensity);
  copyWhenSet(env->ambientColor, ambientColor);
  copyWhenSet(env->attenuation, attenuation);
  copyWhenSet(env->fogColor, fogColor);
  if (isSet(fogDensity)) {
    // Visibility is the inverse of density: a density of 0.5 gives 4 / 0.5 = 8, or 2 / 0.5 = 4
    // when the new type is SMOKE. The scale depends on the type already stored in env, so the
    // fogType switch has to run before this.
    double scale = env->fogType.getValue() == SoEnvironment::SMOKE ? 2.0 : 4.0;
    env->fogVisibility.setValue(static_cast<float>(scale / static_cast<double>(fogDensity.getValue())));
    if (fogDensity.isIgnored()) env->fogVisibility.setIgnored(TRUE);
  }
  return env;
}

// ------------------------------------------------------ IndexedTriangleMesh
SO_NODE_SOURCE(SoV1IndexedTriangleMesh);
void SoV1IndexedTriangleMesh::initClass() { SO_V1_INIT_CLASS(SoV1IndexedTriangleMesh, "IndexedTriangleMesh"); }
SoV1IndexedTriangleMesh::SoV1IndexedTriangleMesh() {
  SO_NODE_CONSTRUCTOR(SoV1IndexedTriangleMesh);
  isBuiltIn = TRUE;
  SO_NODE_ADD_FIELD(coordIndex, (-1));
  SO_NODE_ADD_FIELD(materialIndex, (-1));
  SO_NODE_ADD_FIELD(normalIndex, (-1));
  SO_NODE_ADD_FIELD(textureCoordIndex, (-1));
}
SoV1IndexedTriangleMesh::~SoV1IndexedTriangleMesh() {}
// Rewrites the old mesh as plain triangle strips. In the old coordinate list -1 ends a strip and
// -2 swaps the last two vertices; the new node has no swap, so the swap is expressed by sending a
// vertex again. Vertices go out through addVertex, which keeps the per-vertex index lists in step
// with the coordinates.
SoNode *SoV1IndexedTriangleMesh::createNewNode() {
  SoIndexedTriangleStripSet *strip = new SoIndexedTriangleStripSet;
  const int count = coordIndex.getNum();
  // Fewer than three entries cannot form a triangle, so the strip set goes back with its defaults
  // and the other index lists are not looked at.
  if (count < 3) return strip;
  // The new field starts with a default entry. Emptying it makes addVertex, which appends at
  // getNum(), begin at position 0; otherwise the default entry would stay in front of the first
  // vertex.
  strip->coordIndex.setNum(0);
  // addVertex reads these members. They are cleared first because the loop below only turns them
  // on.
  normalsPerVertex = materialsPerVertex = texCoordsPerVertex = FALSE;
  // A list shorter than the coordinates has one value per strip or face.
  struct {
    SoMFLong *from, *to;
    SbBool *perVertex;
  } lists[] = {{&normalIndex, &strip->normalIndex, &normalsPerVertex},
               {&materialIndex, &strip->materialIndex, &materialsPerVertex},
               {&textureCoordIndex, &strip->textureCoordIndex, &texCoordsPerVertex}};
  for (auto &l : lists) {
    // With 8 coordinate entries, a list of 3 normals is copied whole, while a list of 8 or more is
    // read entry by entry beside the coordinates. A list left out of the file holds just its one
    // default entry, so it is copied whole too.
    if (l.from->getNum() < count)
      *l.to = *l.from;
    else
      *l.perVertex = TRUE;
  }
  // Both hold positions in the old coordIndex, not coordinate numbers, so that a repeated vertex
  // also finds its own normal, material and texture coordinate. previous is the older of the last
  // two vertices, and -1 means there is none yet.
  int previous = -1, last = -1;
  for (int i = 0; i < count; i++) {
    const int32_t value = coordIndex[i];
    if (value == -2) {
      // Example: a b c -2 d becomes a b c b d. At the swap previous is b and last is c; b is sent
      // again and the two trade places. The repeat makes the empty triangle b c b, and d then
      // forms c b d, where without the swap it would form b c d. A swap before the strip has two
      // vertices is skipped.
      if (previous != -1) {
        addVertex(strip, previous);
        std::swap(previous, last);
      }
    } else if (value == -1) {
      // The end mark goes into the per-vertex lists as well. Both positions are forgotten so that
      // a swap early in the next strip cannot repeat a vertex of this one.
      addVertex(strip, -1);
      previous = last = -1;
    } else if (value >= 0) {
      // The position i is passed rather than the value, since addVertex looks up the coordinate
      // and its companions by position. Negative values other than -1 and -2 match no branch and
      // are dropped.
      addVertex(strip, i);
      previous = last;
      last = i;
    }
  }
  return strip;
}
void SoV1IndexedTriangleMesh::addVertex(SoIndexedTriangleStripSet *strip, int index) {
  // The position is taken once, before coordIndex grows, so that the coordinate and its per-vertex
  // companions land at the same place in their lists.
  const int n = strip->coordIndex.getNum();
  struct {
    const SoMFLong &from;
    SoMFLong &to;
    SbBool perVertex;
  } lists[] = {{normalIndex, strip->normalIndex, normalsPerVertex},
               {materialIndex, strip->materialIndex, materialsPerVertex},
               {textureCoordIndex, strip->textureCoordIndex, texCoordsPerVertex}};
  // A negative index is a marker, not a position: it is written as it stands and must not be used
  // to look into the old lists.
  if (index < 0) {
    strip->coordIndex.set1Value(n, index);
    for (auto &l : lists)
      if (l.perVertex) l.to.set1Value(n, index);
    return;
  }
  // Here index is a position in the old lists. The lookups in l.from stay in range because a list
  // is marked per vertex only when it has at least as many entries as coordIndex.
  strip->coordIndex.set1Value(n, coordIndex[index]);
  for (auto &l : lists)
    if (l.perVertex) l.to.set1Value(n, l.from[index]);
}

// -------------------------------------------------- LayerGroup and Separator
SO_NODE_SOURCE(SoV1LayerGroup);
void SoV1LayerGroup::initClass() { SO_V1_INIT_CLASS(SoV1LayerGroup, "LayerGroup"); }
SoV1LayerGroup::SoV1LayerGroup() {
  SO_NODE_CONSTRUCTOR(SoV1LayerGroup);
  isBuiltIn = TRUE;
}
SoV1LayerGroup::~SoV1LayerGroup() {}
// Only the empty separator is made here; this method does not touch the children.
SoNode *SoV1LayerGroup::createNewNode() { return new SoSeparator; }

SO_NODE_SOURCE(SoV1Separator);
void SoV1Separator::initClass() { SO_V1_INIT_CLASS(SoV1Separator, "Separator"); }
SoV1Separator::SoV1Separator() {
  SO_NODE_CONSTRUCTOR(SoV1Separator);
  isBuiltIn = TRUE;
}
SoV1Separator::~SoV1Separator() {}
// The constructor declares no fields for the old separator, so there is nothing to copy and the
// new one starts from its own defaults.
SoNode *SoV1Separator::createNewNode() { return new SoSeparator; }

// --------------------------------------------------------------- LightModel
SO_NODE_SOURCE(SoV1LightModel);
void SoV1LightModel::initClass() { SO_V1_INIT_CLASS(SoV1LightModel, "LightModel"); }
SoV1LightModel::SoV1LightModel() {
  SO_NODE_CONSTRUCTOR(SoV1LightModel);
  isBuiltIn = TRUE;
  SO_NODE_ADD_FIELD(model, (PHONG));
  SO_NODE_ADD_FIELD(nearColor, (1, 1, 1));
  SO_NODE_ADD_FIELD(farColor, (0, 0, 0));
  SO_NODE_DEFINE_ENUM_VALUE("Model", "BASE_COLOR", BASE_COLOR);
  SO_NODE_DEFINE_ENUM_VALUE("Model", "PHONG", PHONG);
  SO_NODE_DEFINE_ENUM_VALUE("Model", "DEPTH", DEPTH);
  SO_NODE_SET_ENUM_TYPE(model, "Model");
}
SoV1LightModel::~SoV1LightModel() {}
SoNode *SoV1LightModel::createNewNode() {
  // No isSet test is needed: an unwritten model reads as PHONG and so takes the path below. DEPTH
  // has to be caught here because it becomes a different kind of node, not another model value.
  if (model.getValue() == DEPTH) {
    SoEnvironment *env = new SoEnvironment;
    env->fogType = SoEnvironment::HAZE;
    // Haze fades towards the fog colour with distance, which is the part farColor played. It is
    // assigned even when unset, so that the old default, black, applies instead of the new node's
    // default.
    env->fogColor = farColor.getValue();
    return env;
  }
  SoLightModel *lm = new SoLightModel;
  // Only BASE_COLOR and PHONG are expected here, and their numbers carry over unchanged. An ignore
  // mark without a written model is dropped.
  copyEnumWhenSet(lm->model, model, true);
  return lm;
}

// ----------------------------------------------------------------- Material
SO_NODE_SOURCE(SoV1Material);
void SoV1Material::initClass() { SO_V1_INIT_CLASS(SoV1Material, "Material"); }
SoV1Material::SoV1Material() {
  SO_NODE_CONSTRUCTOR(SoV1Material);
  isBuiltIn = TRUE;
  SO_NODE_ADD_FIELD(ambientColor, (0.2f, 0.2f, 0.2f));
  SO_NODE_ADD_FIELD(diffuseColor, (0.8f, 0.8f, 0.8f));
  SO_NODE_ADD_FIELD(specularColor, (0, 0, 0));
  SO_NODE_ADD_FIELD(emissiveColor, (0, 0, 0));
  SO_NODE_ADD_FIELD(shininess, (0));
  SO_NODE_ADD_FIELD(transparency, (0));
}
SoV1Material::~SoV1Material() {}
// Shininess decides what happens to the specular colour, so these two fields are settled together
// before the independent ones are copied.
SoNode *SoV1Material::createNewNode() {
  SoMaterial *m = new SoMaterial;
  // Only a single written 0 counts. A list such as 0, 0.5 has a material that shines and takes the
  // ordinary copying path.
  const bool zeroShininess = isSet(shininess) && shininess.getNum() == 1 && shininess[0] == 0.0f;
  // A specularColor of 1 1 1 written without a shininess is therefore not copied: on the new node
  // it would produce a highlight that the old scene did not show.
  if (!isSet(shininess) || zeroShininess) {
    // Version 1 drew no highlight without shininess: keep the new
    // node's specular colour.
    if (zeroShininess) m->shininess.setValue(0.0f);
    // Ignore marks still travel on this path, because they say whether the node overrides an
    // inherited value, whatever that value is.
    if (shininess.isIgnored()) m->shininess.setIgnored(TRUE);
    if (specularColor.isIgnored()) m->specularColor.setIgnored(TRUE);
  } else {
    copyWhenSet(m->specularColor, specularColor);
    copyWhenSet(m->shininess, shininess);
  }
  copyWhenSet(m->ambientColor, ambientColor);
  copyWhenSet(m->diffuseColor, diffuseColor);
  copyWhenSet(m->emissiveColor, emissiveColor);
  copyWhenSet(m->transparency, transparency);
  return m;
}

// ---------------------------------------------------------------- PickStyle
SO_NODE_SOURCE(SoV1PickStyle);
void SoV1PickStyle::initClass() { SO_V1_INIT_CLASS(SoV1PickStyle, "PickStyle"); }
SoV1PickStyle::SoV1PickStyle() {
  SO_NODE_CONSTRUCTOR(SoV1PickStyle);
  isBuiltIn = TRUE;
  SO_NODE_ADD_FIELD(style, (PICKABLE));
  SO_NODE_DEFINE_ENUM_VALUE("Style", "PICKABLE", PICKABLE);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "UNPICKABLE", UNPICKABLE);
  SO_NODE_SET_ENUM_TYPE(style, "Style");
}
SoV1PickStyle::~SoV1PickStyle() {}
SoNode *SoV1PickStyle::createNewNode() {
  SoPickStyle *ps = new SoPickStyle;
  // An unset style keeps the new default, and its ignore mark, if there is one, is not carried.
  if (!isSet(style)) return ps;
  // PICKABLE becomes SHAPE, which picks against the real geometry. The new enumeration also has
  // BOUNDING_BOX, which the old one lacks, so the values are matched by name and not by number.
  if (style.getValue() == PICKABLE) ps->style = SoPickStyle::SHAPE;
  if (style.getValue() == UNPICKABLE) ps->style = SoPickStyle::UNPICKABLE;
  if (style.isIgnored()) ps->style.setIgnored(TRUE);
  return ps;
}

// --------------------------------------------------------------- ShapeHints
SO_NODE_SOURCE(SoV1ShapeHints);
void SoV1ShapeHints::initClass() { SO_V1_INIT_CLASS(SoV1ShapeHints, "ShapeHints"); }
SoV1ShapeHints::SoV1ShapeHints() {
  SO_NODE_CONSTRUCTOR(SoV1ShapeHints);
  isBuiltIn = TRUE;
  SO_NODE_ADD_FIELD(hints, (0));
  SO_NODE_ADD_FIELD(creaseAngle, (0));
  SO_NODE_DEFINE_ENUM_VALUE("Hint", "SOLID", SOLID);
  SO_NODE_DEFINE_ENUM_VALUE("Hint", "ORDERED", ORDERED);
  SO_NODE_DEFINE_ENUM_VALUE("Hint", "CONVEX", CONVEX);
  SO_NODE_DEFINE_ENUM_VALUE("Hint", "SURFACE", SURFACE);
  SO_NODE_DEFINE_ENUM_VALUE("Hint", "UNORDERED", UNORDERED);
  SO_NODE_DEFINE_ENUM_VALUE("Hint", "CONCAVE", CONCAVE);
  SO_NODE_SET_ENUM_TYPE(hints, "Hint");
}
SoV1ShapeHints::~SoV1ShapeHints() {}
// Splits the single old set of hint bits into three separate fields. A bit that is missing leaves
// the new default in place, except for CONVEX. SURFACE, UNORDERED and CONCAVE are not tested.
SoNode *SoV1ShapeHints::createNewNode() {
  SoShapeHints *sh = new SoShapeHints;
  if (isSet(hints)) {
    const int h = hints.getValue();
    if (h & SOLID) sh->shapeType = SoShapeHints::SOLID;
    if (h & ORDERED) sh->vertexOrdering = SoShapeHints::COUNTERCLOCKWISE;
    // The new node assumes convex faces by default, so a missing CONVEX bit has to be written out.
    // Hints holding only SOLID give a solid shape with an unknown face type, while hints left out
    // of the file keep the convex default.
    if (!(h & CONVEX)) sh->faceType = SoShapeHints::UNKNOWN_FACE_TYPE;
    // One old field feeds three new ones, so its ignore mark must go to all three.
    if (hints.isIgnored()) {
      sh->shapeType.setIgnored(TRUE);
      sh->vertexOrdering.setIgnored(TRUE);
      sh->faceType.setIgnored(TRUE);
    }
  }
  copyWhenSet(sh->creaseAngle, creaseAngle);
  return sh;
}

// ----------------------------------------------------------------- Texture2
namespace {
// Textures made from old nodes, shared by later old nodes with the same
// settings for as long as they live.
SoNodeList &v1Textures() {
  // Allocated once and not freed, so that a texture deleted while the program shuts down still
  // finds a valid list in its delete callback. The sensor list below is kept the same way.
  static SoNodeList *list = new SoNodeList;
  return *list;
}
// Sensors whose texture died, kept for the next new texture: a sensor
// cannot be deleted from inside its own delete callback.
SbPList &idleTextureSensors() {
  static SbPList *list = new SbPList;
  return *list;
}
// Returns -1 for a number with no counterpart. Callers must test for it: matches then skips the
// comparison, and createNewNode keeps the new default. newWrap works the same way.
int newModel(int oldModel) {
  switch (oldModel) {
    case SoV1Texture2::MODULATE:
      return SoTexture2::MODULATE;
    case SoV1Texture2::DECAL:
      return SoTexture2::DECAL;
    case SoV1Texture2::BLEND:
      return SoTexture2::BLEND;
    default:
      return -1;
  }
}
int newWrap(int oldWrap) {
  switch (oldWrap) {
    case SoV1Texture2::REPEAT:
      return SoTexture2::REPEAT;
    case SoV1Texture2::CLAMP:
      return SoTexture2::CLAMP;
    default:
      return -1;
  }
}
void carryWrap(SoSFEnum &to, const SoSFEnum &from) {
  if (isSet(from) && newWrap(from.getValue()) >= 0) to.setValue(newWrap(from.getValue()));
  if (from.isIgnored()) to.setIgnored(TRUE);
}
}  // namespace

SO_NODE_SOURCE(SoV1Texture2);
void SoV1Texture2::initClass() { SO_V1_INIT_CLASS(SoV1Texture2, "Texture2"); }
SoV1Texture2::SoV1Texture2() {
  SO_NODE_CONSTRUCTOR(SoV1Texture2);
  isBuiltIn = TRUE;
  // Cleared here and in SoV1TextureCoordinatePlane, whose createNewNode may return an SoGroup it
  // built itself to hold a transform.
  isGroup = FALSE;
  SO_NODE_ADD_FIELD(component, (INTENSITY));
  SO_NODE_ADD_FIELD(filename, (""));
  SO_NODE_ADD_FIELD(minFilter, (POINT));
  SO_NODE_ADD_FIELD(magFilter, (POINT));
  SO_NODE_ADD_FIELD(wrapS, (REPEAT));
  SO_NODE_ADD_FIELD(wrapT, (REPEAT));
  SO_NODE_ADD_FIELD(model, (MODULATE));
  SO_NODE_ADD_FIELD(blendColor, (1, 1, 1));
  SO_NODE_ADD_FIELD(translation, (0, 0));
  SO_NODE_ADD_FIELD(scaleFactor, (1, 1));
  SO_NODE_ADD_FIELD(rotation, (0));
  SO_NODE_ADD_FIELD(center, (0, 0));
  SO_NODE_DEFINE_ENUM_VALUE("Component", "NULL_COMPONENT", NULL_COMPONENT);
  SO_NODE_DEFINE_ENUM_VALUE("Component", "INTENSITY", INTENSITY);
  SO_NODE_DEFINE_ENUM_VALUE("Component", "TRANSPARENCY", TRANSPARENCY);
  SO_NODE_SET_ENUM_TYPE(component, "Component");
  SO_NODE_DEFINE_ENUM_VALUE("MinFilter", "POINT", POINT);
  SO_NODE_DEFINE_ENUM_VALUE("MinFilter", "BILINEAR", BILINEAR);
  SO_NODE_DEFINE_ENUM_VALUE("MinFilter", "MIPMAP_POINT", MIPMAP_POINT);
  SO_NODE_DEFINE_ENUM_VALUE("MinFilter", "MIPMAP_LINEAR", MIPMAP_LINEAR);
  SO_NODE_DEFINE_ENUM_VALUE("MinFilter", "MIPMAP_BILINEAR", MIPMAP_BILINEAR);
  SO_NODE_DEFINE_ENUM_VALUE("MinFilter", "MIPMAP_TRILINEAR", MIPMAP_TRILINEAR);
  SO_NODE_SET_ENUM_TYPE(minFilter, "MinFilter");
  SO_NODE_DEFINE_ENUM_VALUE("MagFilter", "POINT", POINT);
  SO_NODE_DEFINE_ENUM_VALUE("MagFilter", "BILINEAR", BILINEAR);
  SO_NODE_SET_ENUM_TYPE(magFilter, "MagFilter");
  SO_NODE_DEFINE_ENUM_VALUE("Wrap", "REPEAT", REPEAT);
  SO_NODE_DEFINE_ENUM_VALUE("Wrap", "CLAMP", CLAMP);
  SO_NODE_SET_ENUM_TYPE(wrapS, "Wrap");
  SO_NODE_SET_ENUM_TYPE(wrapT, "Wrap");
  SO_NODE_DEFINE_ENUM_VALUE("Model", "MODULATE", MODULATE);
  SO_NODE_DEFINE_ENUM_VALUE("Model", "DECAL", DECAL);
  SO_NODE_DEFINE_ENUM_VALUE("Model", "BLEND", BLEND);
  SO_NODE_SET_ENUM_TYPE(model, "Model");
}
SoV1Texture2::~SoV1Texture2() {}

// Runs while the texture is being destroyed, so data serves only as an address to look up and the
// texture itself is not read. The entry must go now, or findTexture2 would later compare against
// freed memory.
void SoV1Texture2::nodeDeletedCB(void *data, SoSensor *sensor) {
  SoNodeList &list = v1Textures();
  int i = list.find(static_cast<SoNode *>(data));
  if (i >= 0) list.remove(i);
  // Detaching frees the sensor to be attached to another texture when findTexture2 takes it from
  // the idle list.
  static_cast<SoNodeSensor *>(sensor)->detach();
  idleTextureSensors().append(sensor);
}

// Old values are translated before they are compared, and a value without a counterpart does not
// rule a texture out. Unset old fields take part with their version-1 defaults.
SbBool SoV1Texture2::matches(SoTexture2 *texture) const {
  if (texture->filename.getValue() != SbString(filename.getValue().getString())) return FALSE;
  if (newModel(model.getValue()) >= 0 && texture->model.getValue() != newModel(model.getValue())) return FALSE;
  if (newWrap(wrapS.getValue()) >= 0 && texture->wrapS.getValue() != newWrap(wrapS.getValue())) return FALSE;
  if (newWrap(wrapT.getValue()) >= 0 && texture->wrapT.getValue() != newWrap(wrapT.getValue())) return FALSE;
  return TRUE;
}

// Returns TRUE with a living texture that already has its settings, or FALSE with a new one that
// is already listed but still has default fields. In the second case the caller must fill it in
// before the next search, since matches compares those fields.
SbBool SoV1Texture2::findTexture2(SoTexture2 *&texture) {
  SoNodeList &list = v1Textures();
  for (int i = 0; i < list.getLength(); i++) {
    SoTexture2 *t = static_cast<SoTexture2 *>(list[i]);
    if (matches(t)) {
      texture = t;
      return TRUE;
    }
  }
  texture = new SoTexture2;
  // The list must not keep the texture alive: it only remembers it.
  list.addReferences(FALSE);
  // Has to follow addReferences(FALSE): otherwise append would take a reference, the texture would
  // never die, and its delete callback would not run.
  list.append(texture);
  SbPList &idle = idleTextureSensors();
  SoNodeSensor *sensor;
  // A new sensor is created only when no idle one is left, so their number stays at the highest
  // count of listed textures alive at one time.
  if (idle.getLength() > 0) {
    sensor = static_cast<SoNodeSensor *>(idle[idle.getLength() - 1]);
    idle.remove(idle.getLength() - 1);
  } else {
    sensor = new SoNodeSensor(nullptr, nullptr);
  }
  // The texture is handed over as the callback's data so that nodeDeletedCB can find its entry in
  // the list.
  sensor->setDeleteCallback(nodeDeletedCB, texture);
  sensor->attach(texture);
  return FALSE;
}

// Returns the texture alone, or a group of transform and texture when the old node carried a
// texture transform, because the new texture node has no such fields. The texture may be shared
// with other places in the scene; the transform is new each time.
SoNode *SoV1Texture2::createNewNode() {
  SoTexture2 *texture;
  const SbBool shared = findTexture2(texture);
  // Holds the texture while it is set up. Without this, a passing reference taken and released on
  // a new texture would delete it.
  texture->ref();
  // A shared texture got its settings from the old node that first created it, and writing to it
  // again would also change the other places that use it.
  if (!shared) {
    copyWhenSet(texture->blendColor, blendColor);
    if (isSet(model) && newModel(model.getValue()) >= 0) texture->model.setValue(newModel(model.getValue()));
    if (model.isIgnored()) texture->model.setIgnored(TRUE);
    carryWrap(texture->wrapS, wrapS);
    carryWrap(texture->wrapT, wrapT);
    if (isSet(filename)) texture->filename.setValue(filename.getValue().getString());
    if (filename.isIgnored()) texture->filename.setIgnored(TRUE);
  }
  // center is not tested because it is only the pivot for scaling and rotation, and has no effect
  // without them.
  if (!isSet(translation) && !isSet(scaleFactor) && !isSet(rotation)) {
    // Gives back the reference taken above without deleting, so a new texture reaches the caller
    // with a count of zero and a shared one keeps the references held elsewhere.
    texture->unrefNoDelete();
    return texture;
  }
  // A plain group, not a separator: the transform and the texture must stay in effect for the
  // shapes that follow the old node's place.
  SoGroup *group = new SoGroup;
  group->ref();
  SoTexture2Transform *xf = new SoTexture2Transform;
  copyWhenSet(xf->translation, translation);
  copyWhenSet(xf->scaleFactor, scaleFactor);
  copyWhenSet(xf->rotation, rotation);
  copyWhenSet(xf->center, center);
  group->addChild(xf);
  group->addChild(texture);
  // The group holds its own reference by now, so this one can be released. Before addChild it
  // could have deleted a new texture.
  texture->unref();
  group->unrefNoDelete();
  return group;
}

// -------------------------------------------------------------------- Text3
SO_NODE_SOURCE(SoV1Text3);
void SoV1Text3::initClass() { SO_V1_INIT_CLASS(SoV1Text3, "Text3"); }
SoV1Text3::SoV1Text3() {
  SO_NODE_CONSTRUCTOR(SoV1Text3);
  isBuiltIn = TRUE;
  SO_NODE_ADD_FIELD(string, (""));
  SO_NODE_ADD_FIELD(spacing, (1));
  SO_NODE_ADD_FIELD(justification, (LEFT));
  SO_NODE_ADD_FIELD(parts, (FRONT));
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "LEFT", LEFT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "RIGHT", RIGHT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "CENTER", CENTER);
  SO_NODE_SET_ENUM_TYPE(justification, "Justification");
  SO_NODE_DEFINE_ENUM_VALUE("Part", "FRONT", FRONT);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "SIDES", SIDES);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "BACK", BACK);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "ALL", ALL);
  SO_NODE_SET_ENUM_TYPE(parts, "Part");
}
SoV1Text3::~SoV1Text3() {}
SoNode *SoV1Text3::createNewNode() {
  SoText3 *t = new SoText3;
  // Text without a written parts field gets ALL, not the FRONT that the constructor declares as
  // the field's default.
  t->parts.setValue(isSet(parts) ? parts.getValue() : static_cast<int>(ALL));
  for (int i = 0; i < string.getNum(); i++) t->string.set1Value(i, string[i]);
  // Spacing and justification are written whether set or not, so unset ones arrive as 1 and LEFT
  // and do not depend on the new node's defaults.
  t->spacing.setValue(spacing.getValue());
  t->justification.setValue(justification.getValue());
  return t;
}

// ------------------------------------ The texture-coordinate functions
SO_NODE_SOURCE(SoV1TextureCoordinateCube);
void SoV1TextureCoordinateCube::initClass() { SO_V1_INIT_CLASS(SoV1TextureCoordinateCube, "TextureCoordinateCube"); }
SoV1TextureCoordinateCube::SoV1TextureCoordinateCube() {
  SO_NODE_CONSTRUCTOR(SoV1TextureCoordinateCube);
  isBuiltIn = TRUE;
  SO_V1_COORD_FIELD();
  SO_NODE_ADD_FIELD(center, (0, 0, 0));
  SO_NODE_ADD_FIELD(rotation, (SbRotation::identity()));
}
SoV1TextureCoordinateCube::~SoV1TextureCoordinateCube() {}
// The declared fields let an old file's values be read, but none of them reaches the new scene.
// The cylinder and sphere functions are handled alike.
SoNode *SoV1TextureCoordinateCube::createNewNode() { return infoNode("1.0 TextureCoordinateCube was here"); }

SO_NODE_SOURCE(SoV1TextureCoordinateCylinder);
void SoV1TextureCoordinateCylinder::initClass() {
  SO_V1_INIT_CLASS(SoV1TextureCoordinateCylinder, "TextureCoordinateCylinder");
}
SoV1TextureCoordinateCylinder::SoV1TextureCoordinateCylinder() {
  SO_NODE_CONSTRUCTOR(SoV1TextureCoordinateCylinder);
  isBuiltIn = TRUE;
  SO_V1_COORD_FIELD();
  SO_NODE_ADD_FIELD(center, (0, 0, 0));
  SO_NODE_ADD_FIELD(rotation, (SbRotation::identity()));
  SO_NODE_ADD_FIELD(height, (1));
}
SoV1TextureCoordinateCylinder::~SoV1TextureCoordinateCylinder() {}
SoNode *SoV1TextureCoordinateCylinder::createNewNode() { return infoNode("1.0 TextureCoordinateCylinder was here"); }

SO_NODE_SOURCE(SoV1TextureCoordinateEnvironment);
void SoV1TextureCoordinateEnvironment::initClass() {
  SO_V1_INIT_CLASS(SoV1TextureCoordinateEnvironment, "TextureCoordinateEnvironment");
}
SoV1TextureCoordinateEnvironment::SoV1TextureCoordinateEnvironment() {
  SO_NODE_CONSTRUCTOR(SoV1TextureCoordinateEnvironment);
  isBuiltIn = TRUE;
  SO_V1_COORD_FIELD();
}
SoV1TextureCoordinateEnvironment::~SoV1TextureCoordinateEnvironment() {}
// coord is not carried over: the new node generates both S and T from the reflection direction.
SoNode *SoV1TextureCoordinateEnvironment::createNewNode() { return new SoTextureCoordinateEnvironment; }

namespace {
// The directions of the last old planes that set S and T: a plane that
// sets one keeps the other from an earlier plane.
SbVec3f planeS(1, 0, 0), planeT(0, 1, 0);
}  // namespace

SO_NODE_SOURCE(SoV1TextureCoordinatePlane);
void SoV1TextureCoordinatePlane::initClass() {
  SO_V1_INIT_CLASS(SoV1TextureCoordinatePlane, "TextureCoordinatePlane");
  // The remembered directions start as the x and y axes. Only this method resets them; after that
  // they last from one old plane to the next, so the result of an upgrade depends on the order in
  // which planes are upgraded.
  planeS.setValue(1, 0, 0);
  planeT.setValue(0, 1, 0);
}
SoV1TextureCoordinatePlane::SoV1TextureCoordinatePlane() {
  SO_NODE_CONSTRUCTOR(SoV1TextureCoordinatePlane);
  isBuiltIn = TRUE;
  isGroup = FALSE;
  SO_V1_COORD_FIELD();
  SO_NODE_ADD_FIELD(normal, (1, 0, 0));
  SO_NODE_ADD_FIELD(distanceFromOrigin, (0));
  SO_NODE_ADD_FIELD(repeatInterval, (1));
}
SoV1TextureCoordinatePlane::~SoV1TextureCoordinatePlane() {}
// The new plane node sets both directions at once, while an old one could set S or T alone. The
// direction it does not set is filled in from planeS or planeT, and a distance from the origin
// becomes a texture translation.
SoNode *SoV1TextureCoordinatePlane::createNewNode() {
  SoTextureCoordinatePlane *plane = new SoTextureCoordinatePlane;
  plane->ref();
  SbVec3f direction = normal.getValue();
  direction.normalize();
  // A texture coordinate is the dot product of the point and this direction, so a length of 1 /
  // repeatInterval gives one repeat per interval. Normal (0, 0, 2) with interval 4 becomes (0, 0,
  // 0.25), which grows by 1 over 4 units.
  direction *= 1.0f / repeatInterval.getValue();
  // The distance is divided by the same interval to turn it into texture units: a distance of 2
  // with interval 4 shifts the texture by 0.5.
  const float offset = distanceFromOrigin.getValue() / repeatInterval.getValue();
  const int c = coord.getValue();
  const bool doS = c == ALL || c == S, doT = c == ALL || c == T;
  // Both variables must be updated before they are copied to the node. After an S plane along x, a
  // T plane along z yields directionS (1, 0, 0) and directionT (0, 0, 1).
  if (doS) planeS = direction;
  if (doT) planeT = direction;
  plane->directionS = planeS;
  plane->directionT = planeT;
  if (offset == 0.0f) {
    plane->unrefNoDelete();
    return plane;
  }
  // The group does not save state, so both the plane and the shift reach the shapes that come
  // after it. It takes its reference on the plane before the local one is released.
  SoGroup *group = new SoGroup;
  group->ref();
  group->addChild(plane);
  plane->unref();
  SoTexture2Transform *xf = new SoTexture2Transform;
  if (doS) xf->translation.setValue(offset, 0);
  // Adding keeps the S shift set just before: with ALL and an offset of 0.5 the result is (0.5,
  // 0.5), and with T alone it is (0, 0.5).
  if (doT) xf->translation.setValue(xf->translation.getValue() + SbVec2f(0, offset));
  group->addChild(xf);
  // The group goes back with a count of zero but undeleted, as the plain plane does above.
  group->unrefNoDelete();
  return group;
}

SO_NODE_SOURCE(SoV1TextureCoordinateSphere);
void SoV1TextureCoordinateSphere::initClass() {
  SO_V1_INIT_CLASS(SoV1TextureCoordinateSphere, "TextureCoordinateSphere");
}
SoV1TextureCoordinateSphere::SoV1TextureCoordinateSphere() {
  SO_NODE_CONSTRUCTOR(SoV1TextureCoordinateSphere);
  isBuiltIn = TRUE;
  SO_V1_COORD_FIELD();
  SO_NODE_ADD_FIELD(center, (0, 0, 0));
  SO_NODE_ADD_FIELD(rotation, (SbRotation::identity()));
}
SoV1TextureCoordinateSphere::~SoV1TextureCoordinateSphere() {}
SoNode *SoV1TextureCoordinateSphere::createNewNode() { return infoNode("1.0 TextureCoordinateSphere was here"); }

// The upgrader base and the version-1 node upgraders, in their fixed order;
// the database registers them last of its classes.
void SoUpgrader::initClasses() {
  // The base has to be registered before the classes below, because each of them names its
  // parent's type when it registers.
  SoUpgrader::initClass();
  // The version-1 node upgraders, in their fixed order.
  SoV1CustomNode::initClass();
  SoV1DrawStyle::initClass();
  SoV1Environment::initClass();
  SoV1IndexedTriangleMesh::initClass();
  SoV1LayerGroup::initClass();
  SoV1LightModel::initClass();
  SoV1Material::initClass();
  SoV1PickStyle::initClass();
  SoV1Separator::initClass();
  SoV1ShapeHints::initClass();
  SoV1Texture2::initClass();
  SoV1Text3::initClass();
  SoV1TextureCoordinateCube::initClass();
  SoV1TextureCoordinateCylinder::initClass();
  SoV1TextureCoordinateEnvironment::initClass();
  SoV1TextureCoordinatePlane::initClass();
  SoV1TextureCoordinateSphere::initClass();
}
