// How the light draggers and the jack dress their child draggers
// (internal, not installed).
#ifndef GLIMMORA_DRAGGERS_CHILDLOOKS_H
#define GLIMMORA_DRAGGERS_CHILDLOOKS_H

#include <string>

#include "SbSphereSectionProjector.h"
#include "SoInteractionKit.h"
#include "SoNode.h"
#include "SoRotateSphericalDragger.h"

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
      {"TranslatorPlaneTranslator",
       {"yzTranslator.translator", "xzTranslator.translator", "xyTranslator.translator"}},
      {"TranslatorPlaneTranslatorActive",
       {"yzTranslator.translatorActive", "xzTranslator.translatorActive", "xyTranslator.translatorActive"}},
  };
  for (const auto &row : rows) {
    SoNode *node = SoNode::getByName(SbName((prefix + row.resource).c_str()));
    for (const char *part : row.parts) translator->setPartAsDefault(part, node, TRUE);
  }
}

// Gives a spherical rotator the resources prefix + "RotatorRotator",
// "...RotatorRotatorActive", "...RotatorFeedback", "...RotatorFeedbackActive".
inline void giveRotatorLooks(SoInteractionKit *rotator, const std::string &prefix) {
  rotator->setPartAsDefault("rotator", SbName((prefix + "RotatorRotator").c_str()), TRUE);
  rotator->setPartAsDefault("rotatorActive", SbName((prefix + "RotatorRotatorActive").c_str()), TRUE);
  rotator->setPartAsDefault("feedback", SbName((prefix + "RotatorFeedback").c_str()), TRUE);
  rotator->setPartAsDefault("feedbackActive", SbName((prefix + "RotatorFeedbackActive").c_str()), TRUE);
}

// The light draggers' rotators turn by the full radial motion off the
// sphere section.
inline void giveLightRotatorProjector(SoRotateSphericalDragger *rotator) {
  SbSphereSectionProjector *projector = new SbSphereSectionProjector(0.9f, TRUE);
  projector->setRadialFactor(1.0f);
  rotator->setProjector(projector);
}

#endif
