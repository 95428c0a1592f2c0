#ifndef GLIMMORA_SOFIELDDATA_H
#define GLIMMORA_SOFIELDDATA_H

#include "SbBasic.h"
#include "SbName.h"
#include "SbPList.h"

class SoField;
class SoFieldContainer;
class SoInput;
class SoOutput;

// One field of a container class: its name and its byte offset inside an
// instance.
struct SoFieldEntry {
  SbName name;
  intptr_t offset;
};

// The value names and values of one enumeration type.
struct SoEnumEntry {
  explicit SoEnumEntry(const SbName &name);
  SoEnumEntry(const SoEnumEntry &o);
  ~SoEnumEntry();
  SoEnumEntry &operator=(const SoEnumEntry &) = delete;

  SbName typeName;
  int num;
  int arraySize;
  int *vals;
  SbName *names;

  // A new table has room for this many values and grows by as many.
  static const int growSize;
};

// The description of a field container class: its fields in declaration
// order (name and offset, so that one description serves every instance)
// and the enumeration tables of its enum and bit-mask fields.
class SoFieldData {
 public:
  SoFieldData() {}
  // A copy of parent's entries (empty when parent is NULL).
  explicit SoFieldData(const SoFieldData *parent);
  SoFieldData(const SoFieldData &from);
  ~SoFieldData();
  SoFieldData &operator=(const SoFieldData &) = delete;

  // Appends copies of another description's entries.
  void copy(const SoFieldData *from);

  // Appends a field: its name and its place inside container.
  void addField(SoFieldContainer *container, const char *fieldName, const SoField *field);

  int getNumFields() const { return fields.getLength(); }
  const SbName &getFieldName(int index) const;
  SoField *getField(const SoFieldContainer *container, int index) const;
  // Index of the field of that instance, or -1.
  int getIndex(const SoFieldContainer *container, const SoField *field) const;

  // Enumeration tables; names are trimmed of surrounding white space.
  void addEnumValue(const char *typeName, const char *valName, int val);
  // num 0 and NULL arrays when the type has no table.
  void getEnumData(const char *typeName, int &num, const int *&vals, const SbName *&names) const;

  // Copies the values and flags of every field of from into to (two
  // instances of the class); with copyConnections their connections too.
  void overlay(SoFieldContainer *to, const SoFieldContainer *from, SbBool copyConnections) const;
  // The same for one pair of fields of one type (containers whose fields
  // are made per instance have no common description).
  static void overlayField(SoField *to, const SoField *from, SbBool copyConnections);
  // Every field of c1 has the type and value of the one of c2.
  SbBool isSame(const SoFieldContainer *c1, const SoFieldContainer *c2) const;

  // Reads the container's field values, each introduced by its name. In
  // ASCII reading ends at the first word that is no field name: an error
  // with errorOnUnknownField, else the word is put back for the caller.
  SbBool read(SoInput *in, SoFieldContainer *container, SbBool errorOnUnknownField) const;
  // The same in ASCII with the first word already read by the caller
  // (empty: there is none), which is then not read again.
  SbBool read(SoInput *in, SoFieldContainer *container, SbBool errorOnUnknownField, const SbName &firstName) const;
  // Reads the value of the field of that name, if the class has one
  // (found tells); FALSE only when the field's value fails to read.
  SbBool read(SoInput *in, SoFieldContainer *container, const SbName &fieldName, SbBool &foundName) const;
  // Writes (or, in the counting stage, counts) the fields that are not
  // default or are ignored, in declaration order.
  void write(SoOutput *out, const SoFieldContainer *container) const;

  // A field declaration list ("[ SFFloat a, MFVec3f b ]", the keyword read
  // by the caller). Fields are made only for placeholder containers (the
  // unknown-node type); for any other class the list is read and ignored.
  SbBool readFieldTypes(SoInput *in, SoFieldContainer *object);

  // Reads a declaration list, "[ type name, type name ]" in ASCII (a final
  // comma allowed) or a count and the pairs in binary, calling `entry` with
  // each pair; an entry that returns FALSE ends the read with failure.
  // Type and member names are read as identifiers.
  typedef SbBool SoDeclarationCB(void *data, const SbName &type, const SbName &name);
  static SbBool readDeclarations(SoInput *in, SoDeclarationCB *entry, void *data);
  // The keyword, the declarations of the fields that are not default or
  // take part in connections, then the field values.
  void write(SoOutput *out, const SoFieldContainer *object, const char *keyword) const;

 private:
  // The ASCII field list; with firstRead the first name is firstName.
  SbBool read(SoInput *in, SoFieldContainer *container, SbBool errorOnUnknownField, const SbName &firstName,
              SbBool firstRead) const;

  SbPList fields;  // SoFieldEntry*
  SbPList enums;   // SoEnumEntry*
};

#endif
