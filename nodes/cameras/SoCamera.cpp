/*
 * Turns a camera's fields into the view an action works with. computeView chooses a view volume by
 * the viewport mapping, getViewportBounds crops the region where the mapping asks for it, and
 * setElements derives the matrices and stores the results in the action's state for the nodes that
 * follow. Rendering runs the same steps but also draws the frame around a cropped region, shifts
 * the image for each antialiasing pass and sets the cull volume.
 */
#include "SoCamera.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "SbSphere.h"
#include "SoCallbackAction.h"
#include "SoCullVolumeElement.h"
#include "SoGLRenderAction.h"
#include "SoGLLightModelElement.h"
#include "SoGLRenderPassElement.h"
#include "SoGLUpdateAreaElement.h"
#include "SoGetBoundingBoxAction.h"
#include "SoHandleEventAction.h"
#include "SoModelMatrixElement.h"
#include "SoPath.h"
#include "SoProjectionMatrixElement.h"
#include "SoRayPickAction.h"
#include "SoViewVolumeElement.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"

SO_NODE_ABSTRACT_SOURCE(SoCamera);

namespace {
// The fixed jitter sample sets, by the largest number of passes each serves.
const float samples2[][2] = {{0.246490f, 0.249999f}, {-0.246490f, -0.249999f}};
const float samples3[][2] = {{-0.373411f, -0.250550f}, {0.256263f, 0.368119f}, {0.117148f, -0.117570f}};
const float samples4[][2] = {
    {-0.208147f, 0.353730f}, {0.203849f, -0.353780f}, {-0.292626f, -0.149945f}, {0.296924f, 0.149994f}};
const float samples8[][2] = {{-0.334818f, 0.435331f},  {0.286438f, -0.393495f}, {0.459462f, 0.141540f},
                             {-0.414498f, -0.192829f}, {-0.183790f, 0.082102f}, {-0.079263f, -0.317383f},
                             {0.102254f, 0.299133f},   {0.164216f, -0.054399f}};
const float samples15[][2] = {{0.285561f, 0.188437f},   {0.360176f, -0.065688f},  {-0.111751f, 0.275019f},
                              {-0.055918f, -0.215197f}, {-0.080231f, -0.470965f}, {0.138721f, 0.409168f},
                              {0.384120f, 0.458500f},   {-0.454968f, 0.134088f},  {0.179271f, -0.331196f},
                              {-0.307049f, -0.364927f}, {0.105354f, -0.010099f},  {-0.154180f, 0.021794f},
                              {-0.370135f, -0.116425f}, {0.451636f, -0.300013f},  {-0.370610f, 0.387504f}};
const float samples24[][2] = {
    {0.030245f, 0.136384f},   {0.018865f, -0.348867f},  {-0.350114f, -0.472309f}, {0.222181f, 0.149524f},
    {-0.393670f, -0.266873f}, {0.404568f, 0.230436f},   {0.098381f, 0.465337f},   {0.462671f, 0.442116f},
    {0.400373f, -0.212720f},  {-0.409988f, 0.263345f},  {-0.115878f, -0.001981f}, {0.348425f, -0.009237f},
    {-0.464016f, 0.066467f},  {-0.138674f, -0.468006f}, {0.144932f, -0.022780f},  {-0.250195f, 0.150161f},
    {-0.181400f, -0.264219f}, {0.196097f, -0.234139f},  {-0.311082f, -0.078815f}, {0.268379f, 0.366778f},
    {-0.040601f, 0.327109f},  {-0.234392f, 0.354659f},  {-0.003102f, -0.154402f}, {0.297997f, -0.417965f}};
const float samples66[][2] = {
    {0.266377f, -0.218171f},  {-0.170919f, -0.429368f}, {0.047356f, -0.387135f},  {-0.430063f, 0.363413f},
    {-0.221638f, -0.313768f}, {0.124758f, -0.197109f},  {-0.400021f, 0.482195f},  {0.247882f, 0.152010f},
    {-0.286709f, -0.470214f}, {-0.426790f, 0.004977f},  {-0.361249f, -0.104549f}, {-0.040643f, 0.123453f},
    {-0.189296f, 0.438963f},  {-0.453521f, -0.299889f}, {0.408216f, -0.457699f},  {0.328973f, -0.101914f},
    {-0.055540f, -0.477952f}, {0.194421f, 0.453510f},   {0.404051f, 0.224974f},   {0.310136f, 0.419700f},
    {-0.021743f, 0.403898f},  {-0.466210f, 0.248839f},  {0.341369f, 0.081490f},   {0.124156f, -0.016859f},
    {-0.461321f, -0.176661f}, {0.013210f, 0.234401f},   {0.174258f, -0.311854f},  {0.294061f, 0.263364f},
    {-0.114836f, 0.328189f},  {0.041206f, -0.106205f},  {0.079227f, 0.345021f},   {-0.109319f, -0.242380f},
    {0.425005f, -0.332397f},  {0.009146f, 0.015098f},   {-0.339084f, -0.355707f}, {-0.224596f, -0.189548f},
    {0.083475f, 0.117028f},   {0.295962f, -0.334699f},  {0.452998f, 0.025397f},   {0.206511f, -0.104668f},
    {0.447544f, -0.096004f},  {-0.108006f, -0.002471f}, {-0.380810f, 0.130036f},  {-0.242440f, 0.186934f},
    {-0.200363f, 0.070863f},  {-0.344844f, -0.230814f}, {0.408660f, 0.345826f},   {-0.233016f, 0.305203f},
    {0.158475f, -0.430762f},  {0.486972f, 0.139163f},   {-0.301610f, 0.009319f},  {0.282245f, -0.458671f},
    {0.482046f, 0.443890f},   {-0.121527f, 0.210223f},  {-0.477606f, -0.424878f}, {-0.083941f, -0.121440f},
    {-0.345773f, 0.253779f},  {0.234646f, 0.034549f},   {0.394102f, -0.210901f},  {-0.312571f, 0.397656f},
    {0.200906f, 0.333293f},   {0.018703f, -0.261792f},  {-0.209349f, -0.065383f}, {0.076248f, 0.478538f},
    {-0.073036f, -0.355064f}, {0.145087f, 0.221726f}};

struct SampleSet {
  int maxPasses;
  const float (*samples)[2];
};

// Must stay sorted by size, since getJitterSample takes the first set that fits. Each array holds
// exactly maxPasses points, which is what keeps the pass index inside it.
const SampleSet sampleSets[] = {{2, samples2},   {3, samples3},   {4, samples4},  {8, samples8},
                                {15, samples15}, {24, samples24}, {66, samples66}};

// Samples for passes past the 66th, made when a pass first needs them.
std::vector<SbVec2f> randomSamples;

float getDim(short pixels) { return static_cast<float>(pixels); }

// Width over height: 800 by 400 pixels gives 2. The result is never zero, so callers may divide by
// it.
float viewportAspect(const SbViewportRegion &region) {
  const SbVec2s &size = region.getViewportSizePixels();
  // A viewport without width or height counts as square.
  if (size[0] == 0 || size[1] == 0) return 1.0f;
  return getDim(size[0]) / getDim(size[1]);
}

short toShort(int v) { return static_cast<short>(v); }
}  // namespace

void SoCamera::initClass() { SO_NODE_INIT_ABSTRACT_CLASS(SoCamera, SoNode, "Camera"); }

SoCamera::SoCamera() {
  SO_NODE_CONSTRUCTOR(SoCamera);
  SO_NODE_ADD_FIELD(viewportMapping, (ADJUST_CAMERA));
  SO_NODE_ADD_FIELD(position, (0.0f, 0.0f, 1.0f));
  SO_NODE_ADD_FIELD(orientation, (SbRotation::identity()));
  SO_NODE_ADD_FIELD(aspectRatio, (1.0f));
  SO_NODE_ADD_FIELD(nearDistance, (1.0f));
  SO_NODE_ADD_FIELD(farDistance, (10.0f));
  SO_NODE_ADD_FIELD(focalDistance, (5.0f));
  SO_NODE_DEFINE_ENUM_VALUE("ViewportMapping", "CROP_VIEWPORT_FILL_FRAME", CROP_VIEWPORT_FILL_FRAME);
  SO_NODE_DEFINE_ENUM_VALUE("ViewportMapping", "CROP_VIEWPORT_LINE_FRAME", CROP_VIEWPORT_LINE_FRAME);
  SO_NODE_DEFINE_ENUM_VALUE("ViewportMapping", "CROP_VIEWPORT_NO_FRAME", CROP_VIEWPORT_NO_FRAME);
  SO_NODE_DEFINE_ENUM_VALUE("ViewportMapping", "ADJUST_CAMERA", ADJUST_CAMERA);
  SO_NODE_DEFINE_ENUM_VALUE("ViewportMapping", "LEAVE_ALONE", LEAVE_ALONE);
  // Comes after the values are defined, because the table is looked up in the class's description
  // at this point.
  SO_NODE_SET_ENUM_TYPE(viewportMapping, "ViewportMapping");
}

SoCamera::~SoCamera() {}

// Builds the orientation from a turn about the y axis and a tilt about the x axis, so the camera
// never rolls. An unrotated camera looks along negative z, hence the minus signs: for a target
// straight along positive x the yaw is -90 degrees, which swings negative z onto positive x.
void SoCamera::pointAt(const SbVec3f &targetPoint) {
  SbVec3f d = targetPoint - position.getValue();
  SbRotation yaw(SbVec3f(0.0f, 1.0f, 0.0f), std::atan2(-d[0], -d[2]));
  SbRotation pitch(SbVec3f(1.0f, 0.0f, 0.0f), std::atan2(d[1], std::sqrt(d[0] * d[0] + d[2] * d[2])));
  // The left factor applies first: the tilt happens about the camera's own x axis before the turn
  // about the vertical.
  orientation.setValue(pitch * yaw);
}

void SoCamera::viewAll(SoNode *sceneRoot, const SbViewportRegion &vpRegion, float slack) {
  viewAllOf(sceneRoot, nullptr, vpRegion, slack);
}

void SoCamera::viewAll(SoPath *path, const SbViewportRegion &vpRegion, float slack) {
  viewAllOf(nullptr, path, vpRegion, slack);
}

// Callers pass either a node or a path and null for the other. The box is measured with the full
// region, but the aspect handed on is that of the cropped one, so the scene is fitted to the part
// that will be visible.
void SoCamera::viewAllOf(SoNode *node, SoPath *path, const SbViewportRegion &vpRegion, float slack) {
  SoGetBoundingBoxAction action(vpRegion);
  SbViewportRegion cropped = getViewportBounds(vpRegion);
  if (path != nullptr)
    action.apply(path);
  else if (node != nullptr)
    action.apply(node);
  viewBoundingBox(action.getBoundingBox(), viewportAspect(cropped), slack);
}

// Shrinks one side of the region until its aspect equals the camera's. A 400 by 400 region with
// aspectRatio 2 has v / c = 0.5 and becomes 400 by 200; with aspectRatio 0.5 the width is halved
// instead. Equal aspects and the mappings that do not crop return the region unchanged.
SbViewportRegion SoCamera::getViewportBounds(const SbViewportRegion &region) const {
  SbViewportRegion result = region;
  int mapping = viewportMapping.getValue();
  if (mapping != CROP_VIEWPORT_FILL_FRAME && mapping != CROP_VIEWPORT_LINE_FRAME && mapping != CROP_VIEWPORT_NO_FRAME)
    return result;
  float v = viewportAspect(region);
  float c = aspectRatio.getValue();
  if (v < c)
    result.scaleHeight(v / c);
  else if (v > c)
    result.scaleWidth(c / v);
  return result;
}

void SoCamera::getJitterSample(int numPasses, int curPass, SbVec2f &samplePoint) {
  samplePoint.setValue(0.0f, 0.0f);
  // A pass outside the range gets no offset. This also rules out zero or negative pass counts for
  // the code below.
  if (curPass < 0 || curPass >= numPasses) return;
  if (curPass >= 66) {
    // With 70 passes 4 extra samples are needed; pass 66 takes entry 0 and pass 69 takes entry 3.
    size_t needed = static_cast<size_t>(numPasses - 66);
    if (randomSamples.size() < needed) {
      // Growing draws all entries anew, the old ones included, so samples handed out earlier are
      // not kept.
      randomSamples.resize(needed);
      for (SbVec2f &s : randomSamples)
        s.setValue(static_cast<float>(drand48() * 2.0 - 1.0), static_cast<float>(drand48() * 2.0 - 1.0));
    }
    samplePoint = randomSamples[static_cast<size_t>(curPass - 66)];
    return;
  }
  for (const SampleSet &set : sampleSets) {
    // Five passes use the first five points of the 8-point set, twenty use the 24-point set. The
    // exact match asked of the small sets matters only for a single pass, which skips them and
    // takes the first point of the 8-point set.
    if (numPasses <= set.maxPasses && (set.maxPasses > 4 || numPasses == set.maxPasses)) {
      samplePoint.setValue(set.samples[curPass][0], set.samples[curPass][1]);
      return;
    }
  }
  // More than 66 passes: the first 66 use the 66-point set.
  samplePoint.setValue(samples66[curPass][0], samples66[curPass][1]);
}

// Converts a pixel offset to normalized device coordinates, which span 2 units across the
// viewport, so one pixel is 2 / w wide. At 400 pixels a sample of 0.25 gives 0.00125. An empty
// side counts as one pixel to avoid dividing by zero.
void SoCamera::jitter(int numPasses, int curPass, const SbViewportRegion &vpReg, SbVec3f &jitterAmount) const {
  SbVec2f sample;
  getJitterSample(numPasses, curPass, sample);
  const SbVec2s &size = vpReg.getViewportSizePixels();
  float w = size[0] > 0 ? getDim(size[0]) : 1.0f;
  float h = size[1] > 0 ? getDim(size[1]) : 1.0f;
  jitterAmount.setValue(sample[0] * 2.0f / w, sample[1] * 2.0f / h, 0.0f);
}

// Only chooses the volume and reports whether the region must be cropped; the caller does the
// cropping. A mapping outside the enumeration leaves the volume as the caller made it.
void SoCamera::computeView(const SbViewportRegion &vpReg, SbViewVolume &viewVol, SbBool &changeRegion) {
  changeRegion = FALSE;
  switch (viewportMapping.getValue()) {
    case CROP_VIEWPORT_FILL_FRAME:
    case CROP_VIEWPORT_LINE_FRAME:
    case CROP_VIEWPORT_NO_FRAME:
      changeRegion = TRUE;
      viewVol = getViewVolume(aspectRatio.getValue());
      break;
    case ADJUST_CAMERA: {
      float v = viewportAspect(vpReg);
      viewVol = getViewVolume(v);
      // In a viewport taller than wide the volume is enlarged so that the sides of the view are
      // not cut off: at v = 0.5 it is scaled by 2.
      if (v < 1.0f) viewVol.scale(1.0f / v);
      break;
    }
    // The same volume as when cropping, but the region stays whole, so the image is stretched when
    // the aspects differ.
    case LEAVE_ALONE:
      viewVol = getViewVolume(aspectRatio.getValue());
      break;
    default:
      break;
  }
}

void SoCamera::setElements(SoAction *action, SbViewVolume &viewVol, SbBool setRegion, const SbViewportRegion &vpReg,
                           SbBool doJitter, const SbVec3f &jitterAmount) {
  SoState *state = action->getState();
  SbMatrix viewMat, projMat;
  // Taken before the volume is transformed below, because the matrices belong to the camera's own
  // frame; the model matrix enters the viewing matrix separately.
  viewVol.getMatrices(viewMat, projMat);
  if (doJitter) {
    SbMatrix shift;
    shift.setTranslate(jitterAmount);
    // Applied after the projection, so the image moves by the same amount at every depth.
    projMat.multRight(shift);
  }
  SbBool isIdent;
  const SbMatrix &model = SoModelMatrixElement::get(state, isIdent);
  // Picks and culling take the volume where the camera's frame puts it, as
  // the drawing does.
  if (!isIdent) viewVol.transform(model);
  SoProjectionMatrixElement::set(state, this, projMat);
  SoViewVolumeElement::set(state, this, viewVol);
  if (setRegion) SoViewportRegionElement::set(state, vpReg);
  // A world point reaches the camera's own frame through the inverse of
  // the model matrix first, then the camera's viewing matrix.
  if (!isIdent) viewMat.multLeft(model.inverse());
  SoViewingMatrixElement::set(state, this, viewMat);
}

// The path for actions that draw nothing: no frame and no jitter.
void SoCamera::setView(SoAction *action, const SbViewportRegion &vpReg) {
  SbViewVolume viewVol;
  SbBool changeRegion;
  computeView(vpReg, viewVol, changeRegion);
  SbViewportRegion region = changeRegion ? getViewportBounds(vpReg) : vpReg;
  setElements(action, viewVol, changeRegion, region, FALSE, SbVec3f(0.0f, 0.0f, 0.0f));
}

void SoCamera::doAction(SoAction *action) { setView(action, SoViewportRegionElement::get(action->getState())); }

void SoCamera::callback(SoCallbackAction *action) { doAction(action); }

void SoCamera::getBoundingBox(SoGetBoundingBoxAction *action) {
  // No box of a shape depends on the view: a separator's box cache depends
  // on the viewport and on this camera only when something in it reads
  // the view set here.
  setView(action, SoViewportRegionElement::getForView(action->getState()));
}

void SoCamera::rayPick(SoRayPickAction *action) {
  // The view must be in the state first, since the ray is derived from the view volume.
  doAction(action);
  action->computeWorldSpaceRay();
}

// Sets only the volume and, when cropping, the region; the matrix elements keep their values.
void SoCamera::handleEvent(SoHandleEventAction *action) {
  SoState *state = action->getState();
  const SbViewportRegion &vpReg = SoViewportRegionElement::get(state);
  SbViewVolume viewVol;
  SbBool changeRegion;
  computeView(vpReg, viewVol, changeRegion);
  SoViewVolumeElement::set(state, this, viewVol);
  if (changeRegion) SoViewportRegionElement::set(state, getViewportBounds(vpReg));
}

void SoCamera::GLRender(SoGLRenderAction *action) {
  SoState *state = action->getState();
  SbViewportRegion vpReg = SoViewportRegionElement::get(state);
  SbViewVolume viewVol;
  SbBool changeRegion;
  computeView(vpReg, viewVol, changeRegion);
  SbViewportRegion cropped = vpReg;
  if (changeRegion) {
    cropped = getViewportBounds(vpReg);
    // Drawn while the full region is still current, since the frame lies outside the cropped one
    // that setElements sets afterwards.
    drawFrame(action, vpReg, cropped);
  }
  int numPasses = action->getNumPasses();
  SbVec3f jitterAmount(0.0f, 0.0f, 0.0f);
  // The offset is scaled by the region really drawn into, so that it stays a fraction of a pixel
  // after cropping.
  if (numPasses > 1) jitter(numPasses, SoGLRenderPassElement::get(state), changeRegion ? cropped : vpReg, jitterAmount);
  setElements(action, viewVol, changeRegion, cropped, numPasses > 1, jitterAmount);

  SbVec2f origin, size;
  // TRUE stands for the whole area, and the full volume is used for culling. Otherwise it is
  // narrowed to the update area, with origin and size turned into two corners: origin 0.25 and
  // size 0.5 cover 0.25 to 0.75. This has to follow setElements, which moves the volume by the
  // model matrix.
  if (SoGLUpdateAreaElement::get(state, origin, size))
    SoCullVolumeElement::set(state, this, viewVol);
  else
    SoCullVolumeElement::set(state, this,
                             viewVol.narrow(origin[0], origin[1], origin[0] + size[0], origin[1] + size[1]));
}

// Draws either an outline around the cropped region or filled bars over the rest of the full one.
// The projection matrix is overwritten and not restored, so the camera's own must be set
// afterwards, as GLRender does through setElements.
void SoCamera::drawFrame(SoGLRenderAction *action, const SbViewportRegion &vpReg, const SbViewportRegion &croppedReg) {
  int mapping = viewportMapping.getValue();
  if (mapping == CROP_VIEWPORT_NO_FRAME) return;
  const SbVec2s &fullSize = vpReg.getViewportSizePixels();
  const SbVec2s &fullOrigin = vpReg.getViewportOriginPixels();
  const SbVec2s &cropSize = croppedReg.getViewportSizePixels();
  const SbVec2s &cropOriginAbs = croppedReg.getViewportOriginPixels();
  int fw = fullSize[0], fh = fullSize[1];
  // Measured from the corner of the full region, because the projection below puts its origin
  // there.
  int cx = cropOriginAbs[0] - fullOrigin[0], cy = cropOriginAbs[1] - fullOrigin[1];
  int cw = cropSize[0], ch = cropSize[1];

  glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_POLYGON_BIT);
  glDisable(GL_LIGHTING);
  // Color index mode has no RGB colors, so an index is set instead of the grey.
  if (SoGLLightModelElement::isColorIndex(action->getState()))
    glIndexi(0);
  else
    glColor3f(0.38f, 0.38f, 0.38f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, fw - 1.0, 0.0, fh - 1.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  if (mapping == CROP_VIEWPORT_LINE_FRAME) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
    glDisable(GL_LINE_STIPPLE);
    // One pixel outside the cropped region, so the line does not cover the image: cx 100 and cw
    // 200 give edges at 99 and 301.
    glRects(toShort(cx - 1), toShort(cy - 1), toShort(cx + cw + 1), toShort(cy + ch + 1));
  } else {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_POLYGON_STIPPLE);
    float cropAspect = ch > 0 ? static_cast<float>(cw) / static_cast<float>(ch) : 1.0f;
    float fullAspect = viewportAspect(vpReg);
    // A crop wider in shape than the full region lost height, so the bars lie below and above it.
    // For 400 by 400 cropped to 400 by 200 at cy 100 they run from 0 to 99 and from 301 to 399.
    // Otherwise the bars stand left and right.
    if (cropAspect > fullAspect) {
      glRects(0, 0, toShort(fw - 1), toShort(cy - 1));
      glRects(0, toShort(cy + ch + 1), toShort(fw - 1), toShort(fh - 1));
    } else {
      glRects(0, 0, toShort(cx - 1), toShort(fh - 1));
      glRects(toShort(cx + cw + 1), 0, toShort(fw - 1), toShort(fh - 1));
    }
  }
  glPopMatrix();
  glPopAttrib();
}
