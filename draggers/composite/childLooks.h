// How the light draggers and the jack dress their child draggers
// (internal, not installed).
#ifndef GLIMMORA_DRAGGERS_CHILDLOOKS_H
#define GLIMMORA_DRAGGERS_CHILDLOOKS_H

#include <initializer_list>
#include <string>

#include "SbSphereSectionProjector.h"
#include "SoInteractionKit.h"
#include "SoNode.h"
#include "SoDragger.h"
#include "SoFieldSensor.h"
#include "SoRotateSphericalDragger.h"
#include "SoRotation.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"
#include "oneMotion.h"

// Gives the six translators of a drag point dragger the resources
// prefix + "TranslatorLineTranslator", "...LineTranslatorActive",
// "...PlaneTranslator" and "...PlaneTranslatorActive", one node shared by
// three parts, each only while the part still holds its default.
inline void giveTranslatorLooks(SoInteractionKit *translator, const std::string &prefix) {
  static const struct {
    const char *resource;
    const char *parts[3];
  } rows[] = {
      {"TranslatorLineTranslator", {"xTranslator.translator", "yTranslator.translator", "zTranslator.translator"}},
      {"TranslatorLineTranslatorActive",
       {"xTranslator.translatorActive", "yTranslator.translatorActive", "zTranslator.translatorActive"}},
      {"TranslatorPlaneTranslator", {"yzTranslator.translator", "xzTranslator.translator", "xyTranslator.translator"}},
      {"TranslatorPlaneTranslatorActive",
       {"yzTranslator.translatorActive", "xzTranslator.translatorActive", "xyTranslator.translatorActive"}},
  };
  for (const auto &row : rows) {
    SoNode *node = SoNode::getByName(SbName((prefix + row.resource).c_str()));
    for (const char *part : row.parts) translator->setPartAsDefault(part, node, TRUE);
  }
}

// Each light dragger colours a material of its own: its "material" part
// starts as a copy of the resource prefix + "OverallMaterial", when there
// is one.
inline void giveOwnLightMaterial(SoInteractionKit *light, const std::string &prefix) {
  SoNode *overall = SoNode::getByName(SbName((prefix + "OverallMaterial").c_str()));
  if (overall != nullptr) light->setPartAsDefault("material", overall->copy(FALSE), TRUE);
}

// The light draggers' rotators turn by the full radial motion off the
// sphere section.
inline void giveLightRotatorProjector(SoRotateSphericalDragger *rotator) {
  SbSphereSectionProjector *projector = new SbSphereSectionProjector(0.9f, TRUE);
  projector->setRadialFactor(1.0f);
  rotator->setProjector(projector);
}

// Dresses and registers the translator and the spherical rotator of a
// directional or spot light dragger (those that exist); the rotator gets
// a projector of the light's own.
inline void connectLightChildren(SoDragger *light, const std::string &prefix) {
  SoDragger *translator = static_cast<SoDragger *>(light->getAnyPart("translator", FALSE, FALSE, FALSE));
  SoRotateSphericalDragger *rotator =
      static_cast<SoRotateSphericalDragger *>(light->getAnyPart("rotator", FALSE, FALSE, FALSE));
  if (translator != nullptr) {
    giveTranslatorLooks(translator, prefix);
    light->registerChildDragger(translator);
  }
  if (rotator != nullptr) {
    giveLightRotatorProjector(rotator);
    setOneMotionLooks(rotator, "rotator", prefix + "Rotator");
    light->registerChildDragger(rotator);
  }
}

inline void disconnectLightChildren(SoDragger *light) {
  for (const char *part : {"translator", "rotator"}) {
    SoDragger *child = static_cast<SoDragger *>(light->getAnyPart(part, FALSE, FALSE, FALSE));
    if (child != nullptr) light->unregisterChildDragger(child);
  }
}

// Copies the translation and rotation of a light dragger's motion matrix
// into its fields (the rotation first or last) and the inverse rotation
// into its translatorRotInv part (made when missing), with every sensor
// detached meanwhile and attached again afterwards, in the order given.
struct SensorOnField {
  SoFieldSensor *sensor;
  SoField *field;
};
// Attaches each sensor to its field unless it watches it already.
inline void watchFields(std::initializer_list<SensorOnField> sensors) {
  for (const SensorOnField &w : sensors)
    if (w.sensor->getAttachedField() != w.field) w.sensor->attach(w.field);
}

inline void unwatchFields(std::initializer_list<SoFieldSensor *> sensors) {
  for (SoFieldSensor *s : sensors)
    if (s->getAttachedField() != nullptr) s->detach();
}

inline void lightFieldsFromMotion(SoDragger *light, SoSFVec3f &translation, SoSFRotation &rotation,
                                  SbBool rotationFirst, std::initializer_list<SensorOnField> sensors) {
  SbVec3f t, s;
  SbRotation r, so;
  light->getMotionMatrix().getTransform(t, r, s, so);
  for (const SensorOnField &w : sensors) w.sensor->detach();
  if (rotationFirst && rotation.getValue() != r) rotation = r;
  if (translation.getValue() != t) translation = t;
  if (!rotationFirst && rotation.getValue() != r) rotation = r;
  // The translator stays on the axes of the parent space.
  SoRotation *inv = static_cast<SoRotation *>(light->getAnyPart("translatorRotInv", TRUE, FALSE, FALSE));
  const SbRotation back = r.inverse();
  if (inv != nullptr && inv->rotation.getValue() != back) inv->rotation = back;
  for (const SensorOnField &w : sensors) w.sensor->attach(w.field);
}

#endif
