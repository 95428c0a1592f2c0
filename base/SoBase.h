#ifndef GLIMMORA_SOBASE_H
#define GLIMMORA_SOBASE_H

#include "SbBasic.h"
#include "SbName.h"
#include "SbString.h"
#include "SoAuditorList.h"
#include "SoNotRec.h"
#include "SoType.h"

class SbDict;
class SoBaseList;
class SoInput;
class SoNotList;
class SoOutput;

// Base of every shared object of the toolkit: a reference count (the last
// unref destroys the object), an optional name under which the object can
// be found again, the auditors that notification reaches, and the state
// the scene writer keeps per object.
class SoBase {
 public:
  // Registers the type "Base" and makes the name dictionary.
  static void initClass();

  void ref() const { refCount++; }
  // Destroys the object when the count reaches 0.
  void unref() const;
  // Lowers the count without ever destroying.
  void unrefNoDelete() const { refCount--; }
  int getRefCount() const { return refCount; }

  static SoType getClassTypeId() { return classTypeId; }
  virtual SoType getTypeId() const = 0;
  SbBool isOfType(SoType type) const { return getTypeId().isDerivedFrom(type); }

  virtual SbName getName() const;
  // Names the object; a name that is not a valid object name is repaired
  // (each offending character becomes '_', a bad first one gets a '_'
  // before it).
  virtual void setName(const SbName &newName);

  // The most recently named live object of that name and type, or NULL.
  static SoBase *getNamedBase(const SbName &name, SoType type);
  // Appends every such object, newest first; returns how many.
  static int getNamedBases(const SbName &name, SoBaseList &result, SoType type);

  // Begins a notification from this object.
  virtual void startNotify();
  // Passes the list on to the auditors.
  virtual void notify(SoNotList *list);

  void addAuditor(void *auditor, SoNotRec::Type type);
  void removeAuditor(void *auditor, SoNotRec::Type type);
  // Removes the last pair of the auditor and type, searched from the end:
  // for a caller that removes every such pair, where it does not matter
  // which of equal pairs goes first. Pairs are found at once when they go
  // in the reverse of the order they came in (children of a group that is
  // destroyed, last child first).
  void removeLastAuditor(void *auditor, SoNotRec::Type type);
  const SoAuditorList &getAuditors() const { return auditors; }

  // Number of the write pass under way; advanced at the start of each pass.
  static int currentWriteCounter;

  // Reads one object ("NULL", "USE name", or an optional "DEF name" and a
  // class body). base is NULL at a clean end or for "NULL"; an object of
  // a type not derived from expectedType is returned but fails the read.
  static SbBool read(SoInput *in, SoBase *&base, SoType expectedType);

  // The name text of DEF and USE in the ASCII form: '.' ends a reference
  // name there, so it is written as a backslash and 'd' (no kept name
  // holds a backslash) and mapped back on reading.
  static SbString encodeRefName(const char *name);
  static SbName decodeRefName(const SbString &text);

  // Deepest nesting of object bodies a read accepts.
  enum { MAX_READ_DEPTH = 1000 };

  // Counting pass of a write: one occurrence of the object.
  virtual void addWriteReference(SoOutput *out, SbBool isFromField = FALSE);
  // Writing pass: whether the object belongs to the write under way.
  SbBool shouldWrite();

  // Writes DEF/USE, the class name and the opening brace. TRUE when no
  // body must follow (not part of this write, or written as a USE).
  SbBool writeHeader(SoOutput *out, const char *className) const;
  void writeFooter(SoOutput *out) const;

 protected:
  SoBase();
  virtual ~SoBase();

  // Tells the data sensors that the object dies, then deletes it.
  virtual void destroy();

  // Reads the object's contents from a scene file.
  virtual SbBool readInstance(SoInput *in, unsigned short flags) = 0;

  // The pieces of read.
  static SbBool readReference(SoInput *in, SoBase *&base);
  static SbBool readBase(SoInput *in, SbName &className, SoBase *&base);
  static SbBool readBaseInstance(SoInput *in, const SbName &className, const SbName &refName, SoBase *&base);
  static SoBase *createInstance(SoInput *in, const SbName &className);
  // Skips the rest of a bad body, up to its matching closing brace.
  static void flushInput(SoInput *in);

  void writeDef(SoOutput *out, int referenceId) const;
  void writeRef(SoOutput *out, int referenceId) const;
  void writeAnnotation(SoOutput *out) const;

  static void addName(SoBase *base, const char *name);
  static void removeName(SoBase *base, const char *name);

  // The writer's state: bits 2..31 the write pass in which the object was
  // last referenced, bit 1 referenced more than once in it, bit 0
  // referenced from a field.
  enum { WRITE_FROM_FIELD_BIT = 1u << 0, WRITE_MULTI_REF_BIT = 1u << 1, WRITE_COUNTER_SHIFT = 2 };
  uint32_t writeState;

  uint32_t writeCounter() const { return writeState >> WRITE_COUNTER_SHIFT; }
  static uint32_t currentCounterBits() {
    return static_cast<uint32_t>(currentWriteCounter) & (0xffffffffu >> WRITE_COUNTER_SHIFT);
  }

 private:
  static SoType classTypeId;
  static SbDict *nameDict;

  mutable int refCount;
  // Held in place: a name is one handle, so an unnamed object allocates
  // nothing for it.
  SbName name;
  SoAuditorList auditors;
};

#endif
