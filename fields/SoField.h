#ifndef GLIMMORA_SOFIELD_H
#define GLIMMORA_SOFIELD_H

#include <vector>

#include "SbBasic.h"
#include "SbName.h"
#include "SbString.h"
#include "SoAuditorList.h"
#include "SoNotRec.h"
#include "SoType.h"

class SoBase;
class SoEngineOutput;
class SoFieldContainer;
class SoFieldConverter;
class SoFieldData;
class SoFieldList;
class SoInput;
class SoNotList;
class SoOutput;

// The abstract base of every field: the link to its container, the
// auditors that watch it, a word of flags, and the connection it may take
// its value from. A connected field is only marked stale when its source
// changes and pulls the value when it is next read.
class SoField {
 public:
  virtual ~SoField();

  static void initClass();
  // Registers the field base classes (the value field classes add theirs).
  static void initClasses();
  static SoType getClassTypeId() { return classTypeId; }
  virtual SoType getTypeId() const = 0;
  SbBool isOfType(SoType type) const { return getTypeId().isDerivedFrom(type); }

  // Flags; none of these notifies.
  void setDefault(SbBool def) { setFlag(HAS_DEFAULT, def); }
  SbBool isDefault() const { return testFlag(HAS_DEFAULT); }
  SbBool isIgnored() const { return testFlag(IGNORED); }
  SbBool isConnected() const { return testFlag(CONNECTED); }
  SbBool isConnectedFromField() const { return testFlag(CONNECTED) && !testFlag(FROM_ENGINE); }
  SbBool isConnectedFromEngine() const { return testFlag(CONNECTED) && testFlag(FROM_ENGINE); }
  SbBool isConnectionEnabled() const { return testFlag(CONNECTION_ENABLED); }
  // Returns the previous setting.
  SbBool enableNotify(SbBool flag) {
    SbBool old = testFlag(NOTIFY_ENABLED);
    setFlag(NOTIFY_ENABLED, flag);
    return old;
  }
  SbBool isNotifyEnabled() const { return testFlag(NOTIFY_ENABLED); }

  // Marks the value ignored ("~" in files) and notifies.
  void setIgnored(SbBool ignore);

  // Container and auditors. Pair 0 of the auditors is the container.
  void setContainer(SoFieldContainer *cont);
  // The same for a container given as the object the auditor list keeps
  // (a node's constructor, where the field has no auditor yet).
  void setContainerObject(SoBase *cont) {
    if (auditors.getLength() == 0) {
      auditors.append(cont, SoNotRec::CONTAINER);
      flags |= HAS_DEFAULT | NOTIFY_ENABLED;
    } else {
      setContainerAmongAuditors(cont);
    }
  }
  SoFieldContainer *getContainer() const;
  void addAuditor(void *auditor, SoNotRec::Type type);
  void removeAuditor(void *auditor, SoNotRec::Type type);
  const SoAuditorList &getAuditors() const { return auditors; }

  // Brings a stale connected value up to date.
  void evaluate() const {
    if (testFlag(NEEDS_EVALUATION)) evaluateConnection();
  }

  // Connections, replacing any previous one. A field of another type needs
  // a converter engine.
  SbBool connectFrom(SoField *fromField);
  // Connects from an engine output (through a converter when the output
  // delivers another type).
  SbBool connectFrom(SoEngineOutput *fromEngine);
  // Pulls a pending value, then breaks the connection.
  void disconnect();
  // The actual source, looking through a converter.
  SbBool getConnectedEngine(SoEngineOutput *&engineOutput) const;
  SbBool getConnectedField(SoField *&field) const;
  void enableConnection(SbBool flag);
  // Appends the fields connected from this one; returns how many.
  int getForwardConnections(SoFieldList &list) const;
  // The container and name under which the source is known.
  SbBool getConnectionInfo(SoFieldContainer *&container, SbName &name) const;
  // Gives this field the connection of another connected field.
  void copyConnection(const SoField *fromField);
  // Pulls the source's value now.
  void evaluateConnection() const;

  // A change of the value: concrete classes call it after every change.
  void valueChanged(SbBool resetDefault = TRUE) {
    if (resetDefault) flags &= ~HAS_DEFAULT;
    // A value set directly replaces a pending pull.
    flags &= ~NEEDS_EVALUATION;
    startNotify();
  }
  // Starts a notification from this field (none while notification is off
  // or one is under way, as for a field whose container is not yet set).
  void startNotify() {
    if (testFlag(NOTIFY_ENABLED) && !testFlag(IS_ENGINE_MODIFYING | IS_NOTIFYING)) notifyFromHere();
  }
  // A notification from the source field (or engine) arrives.
  virtual void notify(SoNotList *list);

  // Same type and value.
  virtual SbBool isSame(const SoField &f) const = 0;
  // Copies the value of a field of the same type.
  virtual const SoField &operator=(const SoField &f) = 0;

  // Pulls a pending value into every field connected from this one and
  // disconnects them, while this field is still whole. The destructors of
  // the concrete field classes call it first, and containers call it for
  // each of their fields before they are destroyed; the base destructor
  // only cuts what is left, because by then the value is gone.
  void detachForwardConnections();

  // The value as text: a value, "~" and a connection may stand in it, as
  // after a field's name in a file.
  SbBool set(const char *valueString);
  // The value alone (no ignore mark, no connection) as text.
  void get(SbString &valueString);

  // Reads what follows the field's name in a file: a value, an ignore mark
  // "~" and a connection "= object . name". The name is used in messages
  // only. Notifies once after success, never on failure.
  SbBool read(SoInput *in, const SbName &name);
  // Writes the field under that name: its references in the output's
  // counting stage, its text or binary form in the writing stage.
  virtual void write(SoOutput *out, const SbName &name) const;
  // The counting stage: the source object of a connection is referenced.
  virtual void countWriteRefs(SoOutput *out) const;

  // The value's file forms.
  virtual SbBool readValue(SoInput *in) = 0;
  virtual void writeValue(SoOutput *out) const = 0;

 protected:
  // Reads the source after "=" and connects to it.
  virtual SbBool readConnection(SoInput *in);
  // Writes the source after "=": the object, then ". name".
  virtual void writeConnection(SoOutput *out) const;
  SoField() : flags(HAS_DEFAULT | CONNECTION_ENABLED) { connection.field = nullptr; }

  // A new connection was made.
  virtual void noteConnectionMade();
  // A field was connected from or disconnected from this one, or had its
  // connection enabled or disabled.
  virtual void connectionStatusChanged() {}

  void reallyDisconnect();
  // A new converter from the given type to this field's, or NULL when none
  // is registered.
  SoFieldConverter *createConverter(const SoType &fromFieldType) const;
  SoFieldConverter *getConverter() const;

  // The flag word, bits from the most significant down.
  enum Flag : uint32_t {
    HAS_DEFAULT = 1u << 31,
    IGNORED = 1u << 30,
    CONNECTED = 1u << 29,
    CONVERTED = 1u << 28,
    FROM_ENGINE = 1u << 27,
    CONNECTION_ENABLED = 1u << 26,
    NOTIFY_ENABLED = 1u << 25,
    IS_NOTIFYING = 1u << 24,
    IS_ENGINE_EVALUATING = 1u << 23,
    NEEDS_EVALUATION = 1u << 22,
    IS_ENGINE_MODIFYING = 1u << 21,
    // Set by an engine's notification for the fields it is about to tell.
    TO_BE_TOLD = 1u << 20
  };
  SbBool testFlag(uint32_t f) const { return (flags & f) != 0; }
  void setFlag(uint32_t f, SbBool on) const {
    if (on)
      flags |= f;
    else
      flags &= ~f;
  }
  uint32_t getFlagWord() const { return flags; }

 private:
  friend class SoFieldData;
  friend class SoEngine;
  friend class SoEngineOutput;

  // After a connection's source object was read: reads ". name" and
  // connects to that field or output of the object.
  SbBool connectFromRead(SoInput *in, SoBase *base);

  // The field a converted connection really comes from (the connected
  // input of the last converter), or NULL.
  static const SoField *throughConverters(const SoField *field);

  static SoType classTypeId;

  // The text buffer of get, grown by the writer.
  static char *fieldBuf;
  static size_t fieldBufSize;
  static void *reallocFieldBuf(void *ptr, size_t newSize);

  // startNotify once it is known to notify.
  void notifyFromHere();

  // The stale fields a pull of this one reads first: the source field, or
  // the inputs of an engine that will compute.
  void appendStaleSources(std::vector<const SoField *> &sources) const;
  // Brings the stale fields this one depends on up to date, the farthest
  // first, without nesting pulls.
  void pullSourcesFromFarEnd() const;

  // Index of the first auditor that is not the container (0 or 1).
  int firstNonContainer() const {
    return (auditors.getLength() > 0 && auditors.getType(0) == SoNotRec::CONTAINER) ? 1 : 0;
  }

  // setContainer where the field has auditors already.
  void setContainerAmongAuditors(SoBase *cont);
  SoAuditorList auditors;
  // Changed by pulls, which are const for the reader.
  mutable uint32_t flags;
  // The source while CONNECTED: a field, or an engine output.
  union {
    SoField *field;
    SoEngineOutput *engineOutput;
  } connection;
};

#endif
