#ifndef GLIMMORA_SOTRANRECEIVER_H
#define GLIMMORA_SOTRANRECEIVER_H

#include "SbBasic.h"
#include "SbDict.h"

class SoGroup;
class SoInput;
class SoNode;

// Applies the scene edits an SoTranSender wrote to a scene under its own
// root, matching nodes across the two sides by the sender's identifiers
// (the root stands for the sender's "0").
class SoTranReceiver {
 public:
  // The root stays the caller's.
  explicit SoTranReceiver(SoGroup *rootNode);
  ~SoTranReceiver();
  SoTranReceiver(const SoTranReceiver &) = delete;
  SoTranReceiver &operator=(const SoTranReceiver &) = delete;

  // Reads and applies commands up to the end of a batch; FALSE when a read
  // or a command fails (a failed command is reported).
  SbBool interpret(SoInput *in);

 private:
  SbBool interpretCommand(int commandType, SoInput *in, SbBool &done);
  SbBool getNode(SoInput *in, SoNode *&node);
  SbBool getNodeAndNames(SoInput *in, SoNode *&node);
  SbBool getNodeNames(SoInput *in, SoNode *node, SbBool lookup, SoNode *&oldNode);
  SbBool getNodeReference(SoInput *in, SoNode *&node);
  void removeNodeReferences(SoNode *node);
  void addEntry(SoNode *node, const char *name);
  static void deleteDictEntry(SbDictKey key, void *value);

  SoGroup *root;
  SbDict nameToEntryDict;  // identifier (unique SbName string) -> entry
  SbDict nodeToNameDict;   // node -> identifier string
};

#endif
