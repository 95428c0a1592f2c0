// The light nodes, the light model and the environment.
#include <GL/gl.h>

#include <cmath>

#include "SbViewVolume.h"
#include "SoCallbackAction.h"
#include "SoDirectionalLight.h"
#include "SoEnvironment.h"
#include "SoGLLightIdElement.h"
#include "SoGLRenderAction.h"
#include "SoLightAttenuationElement.h"
#include "SoLightModel.h"
#include "SoLightModelElement.h"
#include "SoPointLight.h"
#include "SoSpotLight.h"
#include "SoViewVolumeElement.h"

// ---------------------------------------------------------------------------

SO_NODE_ABSTRACT_SOURCE(SoLight);

// SoLight is registered as abstract, so it only serves as the parent type that the three concrete
// lights name in their own initClass.
void SoLight::initClass() { SO_NODE_INIT_ABSTRACT_CLASS(SoLight, SoNode, "Light"); }

// The base constructor runs before those of the concrete lights, so these three fields are added
// ahead of location, direction and the rest.
SoLight::SoLight() {
  SO_NODE_CONSTRUCTOR(SoLight);
  SO_NODE_ADD_FIELD(on, (TRUE));
  SO_NODE_ADD_FIELD(intensity, (1.0f));
  SO_NODE_ADD_FIELD(color, (SbColor(1.0f, 1.0f, 1.0f)));
}

SoLight::~SoLight() {}

// The on test comes before increment, so a light that is off uses up none of the limited GL
// lights. Returning 0 can't be mistaken for a real light, since GL_LIGHT0 itself is not zero.
unsigned int SoLight::startGLLight(SoGLRenderAction *action) {
  if (!on.getValue()) return 0;
  int32_t id = SoGLLightIdElement::increment(action->getState(), this);
  if (id < 0) return 0;
  // GL numbers its light names in sequence, so id 2 gives GL_LIGHT2.
  const unsigned int light = GL_LIGHT0 + static_cast<unsigned int>(id);
  // Intensity scales the colour: (1, 0.5, 0) at intensity 0.5 is sent as (0.5, 0.25, 0).
  const SbColor c = color.getValue() * intensity.getValue();
  const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat rgba[4] = {c[0], c[1], c[2], 1.0f};
  // The light adds no ambient part of its own; the ambient light of the scene is the one global
  // value that SoEnvironment::GLRender sends.
  glLightfv(light, GL_AMBIENT, black);
  glLightfv(light, GL_DIFFUSE, rgba);
  glLightfv(light, GL_SPECULAR, rgba);
  return light;
}

// Lights without a cone call this too, with a cut-off of 180 degrees, which GL takes as shining
// all round. A GL light keeps its parameters until they are sent again, so without that call it
// could still have the cone of a spot light that used it earlier.
void SoLight::sendSpot(unsigned int light, float exponent, float cutOffDegrees) {
  glLightf(light, GL_SPOT_EXPONENT, exponent);
  glLightf(light, GL_SPOT_CUTOFF, cutOffDegrees);
}

void SoLight::sendAttenuation(unsigned int light, SoGLRenderAction *action) {
  // The vector holds the quadratic, linear and constant factors in that order, hence the reversed
  // indices. GL divides the light by constant + linear * d + quadratic * d * d: (1, 0, 1) leaves
  // 1/5 at distance 2, and (0, 0, 1) leaves the light undimmed at any distance.
  const SbVec3f &a = SoLightAttenuationElement::get(action->getState());
  glLightf(light, GL_CONSTANT_ATTENUATION, a[2]);
  glLightf(light, GL_LINEAR_ATTENUATION, a[1]);
  glLightf(light, GL_QUADRATIC_ATTENUATION, a[0]);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoDirectionalLight);

void SoDirectionalLight::initClass() { SO_NODE_INIT_CLASS(SoDirectionalLight, SoLight, "DirectionalLight"); }

SoDirectionalLight::SoDirectionalLight() {
  SO_NODE_CONSTRUCTOR(SoDirectionalLight);
  SO_NODE_ADD_FIELD(direction, (SbVec3f(0.0f, 0.0f, -1.0f)));
  isBuiltIn = TRUE;
}

SoDirectionalLight::~SoDirectionalLight() {}

void SoDirectionalLight::GLRender(SoGLRenderAction *action) {
  const unsigned int light = startGLLight(action);
  if (light == 0) return;
  const SbVec3f &d = direction.getValue();
  // The field says where the light travels, while GL wants the vector towards the light, so the
  // sign is turned: (0, 0, -1) is sent as (0, 0, 1). The fourth value 0 puts the light infinitely
  // far away; GL does not attenuate such a light, so sendAttenuation is not called.
  const GLfloat position[4] = {-d[0], -d[1], -d[2], 0.0f};
  glLightfv(light, GL_POSITION, position);
  sendSpot(light, 0.0f, 180.0f);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoPointLight);

void SoPointLight::initClass() { SO_NODE_INIT_CLASS(SoPointLight, SoLight, "PointLight"); }

SoPointLight::SoPointLight() {
  SO_NODE_CONSTRUCTOR(SoPointLight);
  SO_NODE_ADD_FIELD(location, (SbVec3f(0.0f, 0.0f, 1.0f)));
  isBuiltIn = TRUE;
}

SoPointLight::~SoPointLight() {}

void SoPointLight::GLRender(SoGLRenderAction *action) {
  const unsigned int light = startGLLight(action);
  if (light == 0) return;
  const SbVec3f &l = location.getValue();
  // A fourth value of 1 makes this a real position. GL transforms it by the modelview matrix in
  // force at the glLightfv call, so transformations traversed before the light move it.
  const GLfloat position[4] = {l[0], l[1], l[2], 1.0f};
  glLightfv(light, GL_POSITION, position);
  sendSpot(light, 0.0f, 180.0f);
  sendAttenuation(light, action);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoSpotLight);

void SoSpotLight::initClass() { SO_NODE_INIT_CLASS(SoSpotLight, SoLight, "SpotLight"); }

SoSpotLight::SoSpotLight() {
  SO_NODE_CONSTRUCTOR(SoSpotLight);
  SO_NODE_ADD_FIELD(location, (SbVec3f(0.0f, 0.0f, 1.0f)));
  SO_NODE_ADD_FIELD(direction, (SbVec3f(0.0f, 0.0f, -1.0f)));
  SO_NODE_ADD_FIELD(dropOffRate, (0.0f));
  // In radians, about 45 degrees.
  SO_NODE_ADD_FIELD(cutOffAngle, (0.785398f));
  isBuiltIn = TRUE;
}

SoSpotLight::~SoSpotLight() {}

void SoSpotLight::GLRender(SoGLRenderAction *action) {
  const unsigned int light = startGLLight(action);
  if (light == 0) return;
  const SbVec3f &l = location.getValue();
  const GLfloat position[4] = {l[0], l[1], l[2], 1.0f};
  glLightfv(light, GL_POSITION, position);
  // GL refuses an exponent past 128 or a cut-off past 90 degrees and would
  // keep whatever the light had before: keep both within its range.
  const float rate = dropOffRate.getValue();
  // A rate of 0.25 gives exponent 32, and 1 or more gives 128. Zero, a negative rate or NaN fails
  // the test and gets 0.01, an almost even cone.
  const float exponent = rate > 0.0f ? std::fmin(rate * 128.0f, 128.0f) : 0.01f;
  // Radians to degrees: the default 0.785398 becomes about 45.
  float cutOff = cutOffAngle.getValue() * 57.29577951308232f;
  // Written as a negated test so that NaN, which fails every comparison, ends up as 0 as well.
  if (!(cutOff >= 0.0f)) cutOff = 0.0f;
  if (cutOff > 90.0f) cutOff = 90.0f;
  sendSpot(light, exponent, cutOff);
  const SbVec3f &d = direction.getValue();
  const GLfloat dir[3] = {d[0], d[1], d[2]};
  // GL expects the way the cone points, so this direction is not negated as it is in
  // SoDirectionalLight. It too goes through the current modelview matrix, though only its rotation
  // and scale part.
  glLightfv(light, GL_SPOT_DIRECTION, dir);
  sendAttenuation(light, action);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoLightModel);

void SoLightModel::initClass() { SO_NODE_INIT_CLASS(SoLightModel, SoNode, "LightModel"); }

SoLightModel::SoLightModel() {
  SO_NODE_CONSTRUCTOR(SoLightModel);
  // The starting value is asked of the element, so the default is kept in one place.
  SO_NODE_ADD_FIELD(model, (static_cast<Model>(SoLightModelElement::getDefault())));
  SO_NODE_DEFINE_ENUM_VALUE("Model", "BASE_COLOR", BASE_COLOR);
  SO_NODE_DEFINE_ENUM_VALUE("Model", "PHONG", PHONG);
  SO_NODE_SET_ENUM_TYPE(model, "Model");
  isBuiltIn = TRUE;
}

SoLightModel::~SoLightModel() {}

// With the field ignored, the state keeps the model set before this node.
void SoLightModel::doAction(SoAction *action) {
  if (!model.isIgnored()) SoLightModelElement::set(action->getState(), this, model.getValue());
}

// Both actions only record the model in the state; no GL call is made here.
void SoLightModel::callback(SoCallbackAction *action) { doAction(action); }
void SoLightModel::GLRender(SoGLRenderAction *action) { doAction(action); }

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoEnvironment);

void SoEnvironment::initClass() { SO_NODE_INIT_CLASS(SoEnvironment, SoNode, "Environment"); }

SoEnvironment::SoEnvironment() {
  SO_NODE_CONSTRUCTOR(SoEnvironment);
  SO_NODE_ADD_FIELD(ambientIntensity, (0.2f));
  SO_NODE_ADD_FIELD(ambientColor, (SbColor(1.0f, 1.0f, 1.0f)));
  SO_NODE_ADD_FIELD(attenuation, (SbVec3f(0.0f, 0.0f, 1.0f)));
  SO_NODE_ADD_FIELD(fogType, (NONE));
  SO_NODE_ADD_FIELD(fogColor, (SbColor(1.0f, 1.0f, 1.0f)));
  // Zero stands for the far end of the view volume, worked out in GLRender.
  SO_NODE_ADD_FIELD(fogVisibility, (0.0f));
  SO_NODE_DEFINE_ENUM_VALUE("FogType", "NONE", NONE);
  SO_NODE_DEFINE_ENUM_VALUE("FogType", "HAZE", HAZE);
  SO_NODE_DEFINE_ENUM_VALUE("FogType", "FOG", FOG);
  SO_NODE_DEFINE_ENUM_VALUE("FogType", "SMOKE", SMOKE);
  SO_NODE_SET_ENUM_TYPE(fogType, "FogType");
  isBuiltIn = TRUE;
}

SoEnvironment::~SoEnvironment() {}

// GL_EXP leaves exp(-density * z) and GL_EXP2 leaves exp(-(density * z)^2), so 4 / visibility and
// 2 / visibility both reach e^-4 there. For visibility 10 the densities are 0.4 and 0.2. The
// caller must rule out zero, as GLRender does.
float SoEnvironment::computeDensity(float visibility, SbBool squared) { return (squared ? 2.0f : 4.0f) / visibility; }

void SoEnvironment::GLRender(SoGLRenderAction *action) {
  SoState *state = action->getState();
  const SbColor ambient = ambientColor.getValue() * ambientIntensity.getValue();
  const GLfloat ambientRGBA[4] = {ambient[0], ambient[1], ambient[2], 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambientRGBA);
  // Only stored here: point and spot lights read it when they are traversed, so those before this
  // node have already sent their own factors.
  SoLightAttenuationElement::set(state, this, attenuation.getValue());

  const int type = fogType.getValue();
  float v = fogVisibility.getValue();
  if (v == 0.0f) {
    const SbViewVolume &vv = SoViewVolumeElement::get(state);
    // Near distance plus depth is the distance of the far plane: 1 + 99 gives 100.
    v = vv.getNearDist() + vv.getDepth();
  }
  // Without a positive distance there is no sensible fog: leave it off
  // rather than divide by zero or fog with a negative density.
  if (type == NONE || !(v > 0.0f) || !std::isfinite(v)) {
    // Switched off explicitly, so that fog enabled by an earlier environment node does not carry
    // on.
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  const SbColor &fc = fogColor.getValue();
  const GLfloat fogRGBA[4] = {fc[0], fc[1], fc[2], 1.0f};
  glFogfv(GL_FOG_COLOR, fogRGBA);
  switch (type) {
    case HAZE:
      // Linear fog from the eye to v: half of an object's colour is left at v / 2 and none from v
      // onwards.
      glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_LINEAR));
      glFogf(GL_FOG_START, 0.0f);
      glFogf(GL_FOG_END, v);
      break;
    case FOG:
      glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_EXP));
      glFogf(GL_FOG_DENSITY, computeDensity(v, FALSE));
      break;
    // Takes SMOKE and any value not handled above. The squared curve stays clearer close by: at v
    // / 2 it leaves e^-1, about 37 percent, where FOG leaves e^-2, about 14 percent.
    default:
      glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_EXP2));
      glFogf(GL_FOG_DENSITY, computeDensity(v, TRUE));
      break;
  }
}
