#ifndef GLIMMORA_SOFIELDCONTAINER_H
#define GLIMMORA_SOFIELDCONTAINER_H

#include "SoBase.h"

class SoField;
class SoFieldData;
class SoFieldList;

// The object that owns fields: the common base of nodes, engines and
// global fields. This holds its type and its part of notification; the
// field operations build on it.
class SoFieldContainer : public SoBase {
 public:
  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }

  // Switches notification of this container on or off; returns the
  // previous setting. Changes made while it is off notify nobody.
  SbBool enableNotify(SbBool flag) {
    SbBool old = notifyEnabled;
    notifyEnabled = flag;
    return old;
  }
  SbBool isNotifyEnabled() const { return notifyEnabled; }

  // Appends the container's fields in declaration order; returns how many.
  virtual int getFields(SoFieldList &list) const;
  // The field of that name, or NULL.
  virtual SoField *getField(const SbName &fieldName) const;
  // The name of one of the container's fields; FALSE for a foreign field.
  SbBool getFieldName(const SoField *field, SbName &fieldName) const;
  // The description of the container's fields (NULL: none).
  virtual const SoFieldData *getFieldData() const { return nullptr; }

  void startNotify() override;
  // A change of the container itself goes on unchanged; a change of a
  // child gets a record for this container first.
  void notify(SoNotList *list) override;

 protected:
  SoFieldContainer();
  ~SoFieldContainer() override;

  // Fields connected from this container's fields take their last values
  // and are disconnected while the container is still whole.
  void destroy() override;

 private:
  static SoType classTypeId;
  SbBool notifyEnabled;
};

#endif
