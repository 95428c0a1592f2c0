#ifndef GLIMMORA_SOMFIELD_H
#define GLIMMORA_SOMFIELD_H

#include <cstddef>

#include "SoField.h"

// The abstract base of the multiple-value field classes: the number of
// values and the size of the storage, and the operations that change the
// number of values, built on a few type-specific operations (allocate,
// copy one value, read and write one value). The value array itself is a
// member of each concrete class.
class SoMField : public SoField {
 public:
  ~SoMField() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  // The class is abstract: no instance.
  static void *createInstance() { return nullptr; }

  // The number of values (brought up to date first).
  int getNum() const {
    evaluate();
    return num;
  }
  // Holds n values afterwards; new values at the end are unset.
  void setNum(int n);

  // Deletes count values from start (-1: to the end) and notifies.
  virtual void deleteValues(int start, int count = -1);
  // Opens room for count values at start and notifies.
  virtual void insertSpace(int start, int count);

  // One value as text. set1 grows the field when index is past the end;
  // get1 needs an index below the count.
  SbBool set1(int index, const char *valueString);
  void get1(int index, SbString &valueString);

  // A bare value (the field then holds exactly that one) or a bracketed
  // list in ASCII; a count and the values in binary.
  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

 protected:
  SoMField() : num(0), maxNum(0) {}

  // Sets the storage to newNum values (never notifies).
  virtual void makeRoom(int newNum);

  // Storage for exactly newNum values, keeping the first ones that fit;
  // afterwards num and maxNum equal newNum. 0 or less releases it.
  virtual void allocValues(int newNum) = 0;
  virtual void deleteAllValues() = 0;
  virtual void copyValue(int to, int from) = 0;
  virtual SbBool read1Value(SoInput *in, int index) = 0;
  virtual void write1Value(SoOutput *out, int index) const = 0;
  // The values of a binary list, count of them (room has been made): one
  // by one by default; value types with a fixed binary form read and write
  // them as one array.
  virtual SbBool readBinaryValues(SoInput *in, int count);
  virtual void writeBinaryValues(SoOutput *out) const;
  // Values per line in ASCII lists.
  virtual int getNumValuesPerLine() const { return 1; }
  // The bytes one value takes in the storage (what reading charges its
  // budget for each value it makes room for); a class that does not say
  // is taken to hold values of 16 bytes.
  virtual size_t getValueBytes() const { return 16; }

  int num;     // values in use
  int maxNum;  // values the storage holds

 private:
  static SoType classTypeId;

  // The text buffer of get1, grown by the writer.
  static char *fieldBuf;
  static size_t fieldBufSize;
  static void *reallocFieldBuf(void *ptr, size_t newSize);
  // Room for newNum values while the field is read, charged to the read's
  // budget first; FALSE (with a read error) when it cannot be had.
  SbBool makeRoomToRead(SoInput *in, int newNum);
};

#endif
