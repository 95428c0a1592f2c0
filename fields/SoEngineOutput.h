#ifndef GLIMMORA_SOENGINEOUTPUT_H
#define GLIMMORA_SOENGINEOUTPUT_H

#include "SbBasic.h"
#include "SoFieldList.h"
#include "SoType.h"

class SoEngine;
class SoField;

// One output of an engine: the fields connected from it, in the order they
// were connected, and whether it feeds them. It is a member of its engine
// (or, for engines whose outputs are made at run time, owned by it) and is
// not reference counted.
class SoEngineOutput {
 public:
  SoEngineOutput();
  virtual ~SoEngineOutput();

  // The type of the values the output delivers, from the engine's output
  // description.
  SoType getConnectionType() const;

  // Appends the fields fed by the output, looking through converters;
  // returns how many were appended.
  int getForwardConnections(SoFieldList &list) const;

  // A disabled output neither marks nor notifies its fields. Disabling
  // pulls stale values first; enabling marks the fields stale.
  void enable(SbBool flag);
  SbBool isEnabled() const { return enabled; }

  int getNumConnections() const { return connections.getLength(); }
  SoField *operator[](int i) const { return connections.get(i); }

  SoEngine *getContainer() const { return container; }
  void setContainer(SoEngine *eng) { container = eng; }

  // Whether connected field i is being written by the engine's evaluation
  // (the fields an engine's evaluate hands its results to).
  SbBool isWritingField(int i) const;

  // Called by the field connection code only: the engine gains a reference
  // per connection and loses it again.
  void addConnection(SoField *field);
  void removeConnection(SoField *field);

 private:
  SoEngineOutput(const SoEngineOutput &) = delete;
  SoEngineOutput &operator=(const SoEngineOutput &) = delete;

  SbBool enabled;
  SoFieldList connections;
  SoEngine *container;
};

#endif
