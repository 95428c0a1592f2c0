#ifndef GLIMMORA_SOUNKNOWNNODE_H
#define GLIMMORA_SOUNKNOWNNODE_H

#include <atomic>

#include "SbPList.h"
#include "SbString.h"
#include "SoGroup.h"

class SoFieldData;

// Stands in for a node whose class the program does not know. It keeps
// what the file said (the class name, the declared fields with their
// values, and the children) and writes it back the same way. Its children
// are hidden: actions see only the alternate representation, the node of
// a field named "alternateRep" when the file declared one.
//
// A stand-in is an unknown node made for a node class that is registered
// but whose own class is not part of the program yet: its file form has no
// field declarations, so the field values are kept as text (each value as
// one normalised token sequence) and written back as read.
class SoUnknownNode : public SoGroup {
 public:
  SoUnknownNode();

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void *createInstance() { return new SoUnknownNode; }
  // A stand-in for a registered node class of that name.
  static SoUnknownNode *createStandIn(const char *className);
  // How many unknown nodes exist (made and not yet deleted): with none,
  // no graph holds one.
  static long getNumInstances() { return instances.load(std::memory_order_relaxed); }

  const SoFieldData *getFieldData() const override { return instanceFieldData; }

  // The class name under which the node is written again.
  void setClassName(const char *name);
  const char *getClassName() const { return className.getString(); }
  SbBool isStandIn() const { return standIn; }

  // The children read from the file.
  int getNumHiddenChildren() const { return hiddenChildren->getLength(); }
  SoNode *getHiddenChild(int i) const { return (*hiddenChildren)[i]; }

  // Stand-ins only: the field values kept as text, in file order.
  int getNumKeptFields() const { return keptNames.getLength(); }
  const char *getKeptFieldName(int i) const { return static_cast<SbString *>(keptNames.get(i))->getString(); }
  const char *getKeptFieldValue(int i) const { return static_cast<SbString *>(keptValues.get(i))->getString(); }

  SoNode *copy(SbBool copyConnections = FALSE) const override;
  // The node itself only: nothing below it is searched.
  void search(SoSearchAction *action) override;
  void write(SoWriteAction *action) override;

 protected:
  ~SoUnknownNode() override;
  SbBool readInstance(SoInput *in, unsigned short flags) override;

 private:
  SbBool readKeptFields(SoInput *in);
  void writeKeptFields(SoOutput *out) const;
  void keepField(const char *name, const char *value);

  static SoType classTypeId;
  static std::atomic<long> instances;

  SoFieldData *instanceFieldData;
  SbString className;
  SoChildList *hiddenChildren;
  SbBool standIn;
  SbPList keptNames;   // SbString*
  SbPList keptValues;  // SbString*
};

#endif
