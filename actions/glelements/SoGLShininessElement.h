#ifndef GLIMMORA_SOGLSHININESSELEMENT_H
#define GLIMMORA_SOGLSHININESSELEMENT_H

#include "SoGLListSendElement.h"
#include "SoShininessElement.h"

// The shininess of GL rendering (0..1 sent as 0..128). A level repeating
// the one shininess of the level above sends nothing.
class SoGLShininessElement : public SoGLListSendElement<SoShininessElement> {
  SO_ELEMENT_HEADER(SoGLShininessElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;
  void send(int index);
  // Sends shininess as a level of its own above the one in force, holding
  // that one value, would send it, and leaves the level in force as that
  // level's pop would: for a caller that sends it without the level.
  static void sendOver(SoState *state, float shininess);

 protected:
  void setElt(int32_t count, const float *values) override;
  void sendDefault() override { send(0); }

 private:
  // Whether GL still holds elt's one value (sent by its level, not
  // forgotten since), and it is value.
  static bool holdsOnly(const SoGLShininessElement *elt, float value);
  SoState *pushedState;
  SbBool sent;
};

#endif
