#ifndef GLIMMORA_SOFIELDCONTAINER_H
#define GLIMMORA_SOFIELDCONTAINER_H

#include "SoBase.h"

class SbString;
class SoField;
class SoFieldData;
class SoFieldList;
class SoInput;
class SoOutput;

// The object that owns fields: the common base of nodes, engines and
// global fields. This holds its type and its part of notification; the
// field operations build on it.
class SoFieldContainer : public SoBase {
 public:
  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }

  // Field values: the defaults of a fresh instance of the class, and
  // comparison and copying between two containers of one class.
  void setToDefaults();
  SbBool hasDefaultValues() const;
  SbBool fieldsAreEqual(const SoFieldContainer *fc) const;
  void copyFieldValues(const SoFieldContainer *fc, SbBool copyConnections = FALSE);

  // Field values as the text inside a scene file's braces. set reads them
  // (DEF names of refIn are visible); get writes those that differ from
  // the defaults (sharing the reference table of refOut when given).
  SbBool set(const char *fieldDataString, SoInput *refIn = nullptr);
  void get(SbString &fieldDataString, SoOutput *refOut = nullptr);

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

  // Counting pass: the first reference in a pass also counts the objects
  // the fields refer to.
  void addWriteReference(SoOutput *out, SbBool isFromField = FALSE) override;
  // Writes the container with its fields (both passes of a write).
  virtual void writeInstance(SoOutput *out);

  // FALSE for classes made from a file's field declarations.
  SbBool getIsBuiltIn() const { return isBuiltIn; }

  // The growth function of the shared text buffer of get.
  static void *reallocFieldBuf(void *ptr, size_t newSize);

 protected:
  SoFieldContainer();
  ~SoFieldContainer() override;

  // Fields connected from this container's fields take their last values
  // and are disconnected while the container is still whole.
  void destroy() override;

  // Reads the body: optional field declarations, then field values.
  SbBool readInstance(SoInput *in, unsigned short flags) override;

  // TRUE for every class of the program; placeholder classes made from a
  // file's declarations clear it and are written with those declarations.
  SbBool isBuiltIn;

 private:
  static SoType classTypeId;
  static char *fieldBuf;
  static size_t fieldBufSize;
  SbBool notifyEnabled;
};

#endif
