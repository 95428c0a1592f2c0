#ifndef GLIMMORA_SOGLOBALFIELD_H
#define GLIMMORA_SOGLOBALFIELD_H

#include "SbName.h"
#include "SoFieldContainer.h"

class SbDict;
class SoField;
class SoFieldData;
class SoInput;
class SoOutput;

// A named field the whole process shares ("realTime", or one a scene file
// creates with "GlobalField { type SFFloat name value }"). The global
// field is the container of its one field; a dictionary maps each name to
// its global field, which holds a reference to itself while it is listed.
class SoGlobalField : public SoFieldContainer {
 public:
  // Registers "GlobalField" and makes the dictionary.
  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  // The global field of that name, made with a new field of the type when
  // there is none (alreadyExists tells). NULL when the name has a global
  // field of an unrelated type, or type is no creatable field type.
  static SoGlobalField *create(const SbName &name, SoType type, SbBool &alreadyExists);
  static SoGlobalField *find(const SbName &name);

  // Takes ownership of field, which becomes the global field's value.
  SoGlobalField(const SbName &name, SoField *field);

  // Lists the global field under another name; a global field already
  // listed under it is released.
  void changeName(const SbName &newName);

  SoField *getMyField() const { return value; }
  // The type of the value field, as the type name it was made with.
  SoType getType() const;
  SbName getName() const override;
  const SoFieldData *getFieldData() const override { return fieldData; }

  // Reads the contents of a "GlobalField" object (after the opening brace):
  // "type", the type name, then the name and the value. A name that
  // exists keeps its global field and value. NULL on failure.
  static SoGlobalField *read(SoInput *in);
  // The contents: the "type" line, then the value field under the global
  // field's name (always with its value).
  void writeContents(SoOutput *out) const;

 protected:
  ~SoGlobalField() override;
  // Global fields are read by read, never through readInstance.
  SbBool readInstance(SoInput *in, unsigned short flags) override;

 private:
  static SoType classTypeId;
  static SbDict *nameDict;

  // The registered name of the value field's type.
  SbName typeName;
  SoField *value;
  SoFieldData *fieldData;
};

#endif
