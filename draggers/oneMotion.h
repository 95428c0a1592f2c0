// The parts and looks every one-motion dragger shares (internal, not
// installed).
#ifndef GLIMMORA_DRAGGERS_ONEMOTION_H
#define GLIMMORA_DRAGGERS_ONEMOTION_H

#include <string>

#include "SoDragger.h"
#include "SoFieldSensor.h"
#include "quickSensor.h"
#include "SoInteractionKit.h"
#include "SoSFNode.h"

// In a one-motion dragger's constructor: the catalog entries of its two
// switches below geomSeparator, sw holding part and active (the inactive
// and active geometry), feedbackSwitch holding feedback and feedbackActive.
#define GLIMMORA_ONE_MOTION_CATALOG(sw, part, active)                                                 \
  SO_KIT_ADD_CATALOG_ENTRY(sw, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);             \
  SO_KIT_ADD_CATALOG_ENTRY(part, "SoSeparator", "SoSeparator", TRUE, #sw, "", TRUE);                  \
  SO_KIT_ADD_CATALOG_ENTRY(active, "SoSeparator", "SoSeparator", TRUE, #sw, "", TRUE);                \
  SO_KIT_ADD_CATALOG_ENTRY(feedbackSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE); \
  SO_KIT_ADD_CATALOG_ENTRY(feedback, "SoSeparator", "SoSeparator", TRUE, "feedbackSwitch", "", TRUE); \
  SO_KIT_ADD_CATALOG_ENTRY(feedbackActive, "SoSeparator", "SoSeparator", TRUE, "feedbackSwitch", "", TRUE)

// Gives kit's parts part, partActive, "feedback" and "feedbackActive" the
// resources prefix + Part, prefix + Part + "Active", prefix + "Feedback"
// and prefix + "FeedbackActive" (Part being part with a capital), each
// only while the part still holds its default.
inline void setOneMotionLooks(SoInteractionKit *kit, const std::string &part, const std::string &prefix) {
  std::string capital = part;
  if (!capital.empty() && capital[0] >= 'a' && capital[0] <= 'z')
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
  kit->setPartAsDefault(part.c_str(), SbName((prefix + capital).c_str()), TRUE);
  kit->setPartAsDefault((part + "Active").c_str(), SbName((prefix + capital + "Active").c_str()), TRUE);
  kit->setPartAsDefault("feedback", SbName((prefix + "Feedback").c_str()), TRUE);
  kit->setPartAsDefault("feedbackActive", SbName((prefix + "FeedbackActive").c_str()), TRUE);
}

// Shows the active (active TRUE) or the resting geometry of a one-motion
// dragger: child 1 or 0 of its part switch sw and of its feedbackSwitch.
inline void showOneMotionActive(const SoSFNode &sw, const SoSFNode &feedbackSwitch, SbBool active) {
  SoInteractionKit::setSwitchValue(sw.getValue(), active ? 1 : 0);
  SoInteractionKit::setSwitchValue(feedbackSwitch.getValue(), active ? 1 : 0);
}

// Gives a one-motion dragger its start, motion, finish and value-changed
// callbacks; returns its field sensor (priority 0, calling fieldChanged
// with the dragger), not attached yet.
inline SoFieldSensor *wireOneMotion(SoDragger *dragger, SoDraggerCB *start, SoDraggerCB *motion, SoDraggerCB *finish,
                                    SoDraggerCB *changed, SoSensorCallback *fieldChanged) {
  dragger->addStartCallback(start);
  dragger->addMotionCallback(motion);
  dragger->addFinishCallback(finish);
  dragger->addValueChangedCallback(changed);
  return newQuickSensor(fieldChanged, dragger);
}

#endif
