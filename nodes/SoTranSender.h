#ifndef GLIMMORA_SOTRANSENDER_H
#define GLIMMORA_SOTRANSENDER_H

#include "SbBasic.h"
#include "SbString.h"

class SoNode;
class SoOutput;

// Writes scene edits as commands into an output: each command code, then
// the nodes it concerns in the scene format and the sender's identifiers
// of them, so that an SoTranReceiver can apply the edits to its copy.
class SoTranSender {
 public:
  // The output stays the caller's.
  explicit SoTranSender(SoOutput *output);
  ~SoTranSender() {}

  SoOutput *getOutput() const { return out; }

  // Appends the node to the receiver's root.
  void insert(SoNode *node);
  // Inserts the node into parent (a group) at index.
  void insert(SoNode *node, SoNode *parent, int index);
  void remove(SoNode *parent, int index);
  void replace(SoNode *parent, int index, SoNode *newNode);
  // Sends the node's field values.
  void modify(SoNode *node);
  // Ends a batch of commands.
  void prepareToSend();

  // The identifier of a node as written into the stream ("0" for NULL):
  // the node's full address in hexadecimal.
  static SbString getIdentifier(const SoNode *node);

 private:
  void addCommand(int command);
  void addInt(int n);
  void addNode(SoNode *node, SbBool addNames = TRUE);
  void addNodeNames(const SoNode *node);
  void addNodeRef(const SoNode *node);

  SoOutput *out;
};

#endif
