// The looks of a one-motion dragger by resource prefix (internal, not
// installed).
#ifndef GLIMMORA_DRAGGERS_ONEMOTIONLOOKS_H
#define GLIMMORA_DRAGGERS_ONEMOTIONLOOKS_H

#include <string>

#include "SoInteractionKit.h"

// Gives kit's parts part, partActive, "feedback" and "feedbackActive" the
// resources prefix + Part, prefix + Part + "Active", prefix + "Feedback"
// and prefix + "FeedbackActive" (Part being part with a capital), each
// only while the part still holds its default.
inline void setOneMotionLooks(SoInteractionKit *kit, const std::string &part, const std::string &prefix) {
  std::string capital = part;
  if (!capital.empty() && capital[0] >= 'a' && capital[0] <= 'z') capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
  kit->setPartAsDefault(part.c_str(), SbName((prefix + capital).c_str()), TRUE);
  kit->setPartAsDefault((part + "Active").c_str(), SbName((prefix + capital + "Active").c_str()), TRUE);
  kit->setPartAsDefault("feedback", SbName((prefix + "Feedback").c_str()), TRUE);
  kit->setPartAsDefault("feedbackActive", SbName((prefix + "FeedbackActive").c_str()), TRUE);
}

#endif
