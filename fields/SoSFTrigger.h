#ifndef GLIMMORA_SOSFTRIGGER_H
#define GLIMMORA_SOSFTRIGGER_H

#include "SoSubField.h"

// A field without a value that passes notifications on: connected to a
// field or engine output, every change there notifies this field's
// container. Assigning to it fires it; connecting it does not.
class SoSFTrigger : public SoSField {
  SO_FIELD_TYPE_HEADER(SoSFTrigger);

 public:
  SoSFTrigger();
  ~SoSFTrigger() override;

  // Fires the trigger.
  void setValue() { touch(); }
  // Pulls a pending connection (there is no value to return).
  void getValue() const { evaluate(); }
  // Notifies the container when notification is enabled.
  void touch();

  int operator==(const SoSFTrigger &) const { return TRUE; }
  int operator!=(const SoSFTrigger &) const { return FALSE; }
  const SoSFTrigger &operator=(const SoSFTrigger &) {
    touch();
    return *this;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

 protected:
  void noteConnectionMade() override;
};

#endif
