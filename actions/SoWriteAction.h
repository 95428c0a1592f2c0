#ifndef GLIMMORA_SOWRITEACTION_H
#define GLIMMORA_SOWRITEACTION_H

#include "SoSubAction.h"

class SoOutput;

// Writes a scene graph, a path or a list of paths in the scene file
// format. A counting pass first finds the objects reached more than once,
// so that the writing pass names them once (DEF) and refers to them
// afterwards (USE).
class SoWriteAction : public SoAction {
  SO_ACTION_HEADER(SoWriteAction)

 public:
  // Writes ASCII to standard output through an output of its own.
  SoWriteAction();
  // Writes to the caller's output, which it does not own.
  explicit SoWriteAction(SoOutput *out);
  ~SoWriteAction() override;

  static void initClass();

  SoOutput *getOutput() const { return output; }

  void apply(SoNode *node) override { SoAction::apply(node); }
  void apply(SoPath *path) override { SoAction::apply(path); }
  // The paths are counted one head at a time, every path of a head
  // together, then every path writes itself in the order given. A head
  // shared by several paths is written once, at its first path, with every
  // child that any of its paths needs; the later paths refer to it.
  void apply(const SoPathList &pathList, SbBool obeysRules = FALSE) override;

  // Writes inside a write under way: neither the write counter nor the
  // output is restarted; the output's stage decides what happens.
  void continueToApply(SoNode *node);
  void continueToApply(SoPath *path);

 protected:
  void beginTraversal(SoNode *node) override;

 private:
  // The paths of the list that start at head (empty paths left out).
  static void pathsWithHead(const SoPathList &from, const SoNode *head, SoPathList &to);

  SoOutput *output;
  SbBool ownsOutput;
  SbBool continuing;
  // While a path list is written: the list as the caller gave it, and in
  // the writing stage the one path whose turn it is.
  SbBool writingPathList;
  const SoPathList *givenPathList;
  SoPath *pathToWrite;
};

#endif
