#ifndef GLIMMORA_SOREADPAUSE_H
#define GLIMMORA_SOREADPAUSE_H

#include "SbBasic.h"
#include "SbPList.h"

class SoReadBudget;

// What a read under way keeps process-wide in the toolkit: the objects
// whose bodies are being read (innermost last), how deeply they nest and
// whether the reference being read may name one of them; the read budget
// in place; whether code may be loaded for classes the data names. A read
// that pauses between two objects, while other reads may run, keeps its
// own here: exchange swaps the process's with this one. A fresh one holds
// an empty list of its own, no nesting, no budget and no loading of code.
// Internal to the toolkit and to the browser's reader in slices.
class SoReadPause {
 public:
  SoReadPause();
  SoReadPause(const SoReadPause &) = delete;
  SoReadPause &operator=(const SoReadPause &) = delete;

  // Exchanges what the process keeps for a read with what this holds.
  void exchange();

 private:
  // The object reader's part (defined beside its state, with the reading
  // of objects).
  void exchangeObjects();

  SbPList ownList;
  SbPList *beingRead;
  int depth = 0;
  SbBool mayBeOpen = FALSE;
  SoReadBudget *budget = nullptr;
  SbBool loading = FALSE;
};

#endif
