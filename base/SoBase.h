#ifndef GLIMMORA_SOBASE_H
#define GLIMMORA_SOBASE_H

#include "SbBasic.h"
#include "SbName.h"
#include "SoAuditorList.h"
#include "SoNotRec.h"
#include "SoType.h"

class SbDict;
class SoBaseList;
class SoInput;
class SoNotList;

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
  const SoAuditorList &getAuditors() const { return auditors; }

  // Number of the write pass under way; advanced at the start of each pass.
  static int currentWriteCounter;

 protected:
  SoBase();
  virtual ~SoBase();

  // Tells the data sensors that the object dies, then deletes it.
  virtual void destroy();

  // Reads the object's contents from a scene file.
  virtual SbBool readInstance(SoInput *in, unsigned short flags) = 0;

  static void addName(SoBase *base, const char *name);
  static void removeName(SoBase *base, const char *name);

  // The writer's state: bits 2..31 the write pass in which the object was
  // last referenced, bit 1 referenced more than once in it, bit 0
  // referenced from a field.
  enum {
    WRITE_FROM_FIELD_BIT = 1u << 0,
    WRITE_MULTI_REF_BIT = 1u << 1,
    WRITE_COUNTER_SHIFT = 2
  };
  uint32_t writeState;

 private:
  static SoType classTypeId;
  static SbDict *nameDict;

  mutable int refCount;
  SbName *name;
  SoAuditorList auditors;
};

#endif
