// Helpers for the engine tests: a node with fields of the types engines
// write (so engine outputs can be connected and read, and scenes written
// and read back), posted-error capture and scene text round trips.
#ifndef GLIMMORA_TESTS_ENGINES_ENGINEFIXTURES_H
#define GLIMMORA_TESTS_ENGINES_ENGINEFIXTURES_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../fields/FieldIO.h"
#include "SceneText.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoError.h"
#include "SoFieldData.h"
#include "SoFieldList.h"
#include "SoInput.h"
#include "SoMFBool.h"
#include "SoMFFloat.h"
#include "SoMFMatrix.h"
#include "SoMFRotation.h"
#include "SoMFString.h"
#include "SoMFVec2f.h"
#include "SoMFVec3f.h"
#include "SoMFVec4f.h"
#include "FieldHolderNode.h"
#include "SoNode.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoSFBool.h"
#include "SoSFFloat.h"
#include "SoSFLong.h"
#include "SoSFShort.h"
#include "SoSFTime.h"
#include "SoSFTrigger.h"
#include "SoSFVec3f.h"
#include "SoWriteAction.h"

// A node with fields of many types, counting its notifications.
class EngineHolder : public FieldHolderNode<EngineHolder> {
 public:
  static constexpr const char *typeName = "EngineHolder";
  EngineHolder() {
    addFields({{"mf", &mf},
               {"mf2", &mf2},
               {"mb", &mb},
               {"mv2", &mv2},
               {"mv3", &mv3},
               {"mv3b", &mv3b},
               {"mv4", &mv4},
               {"mr", &mr},
               {"mm", &mm},
               {"mstr", &mstr},
               {"f", &f},
               {"l", &l},
               {"s", &s},
               {"b", &b},
               {"t", &t},
               {"v3", &v3},
               {"trig", &trig}});
  }

  SoMFFloat mf, mf2;
  SoMFBool mb;
  SoMFVec2f mv2;
  SoMFVec3f mv3, mv3b;
  SoMFVec4f mv4;
  SoMFRotation mr;
  SoMFMatrix mm;
  SoMFString mstr;
  SoSFFloat f;
  SoSFLong l;
  SoSFShort s;
  SoSFBool b;
  SoSFTime t;
  SoSFVec3f v3;
  SoSFTrigger trig;

 protected:
  ~EngineHolder() override {}
};

// Collects the texts of every error posted while it lives.
using PostedErrors = fieldio::ErrorRecorder;

// Every test starts from an initialised database and a referenced holder.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoDB::init();
    EngineHolder::initClass();
    holder = new EngineHolder;
    holder->ref();
  }
  void TearDown() override { holder->unref(); }
  EngineHolder *holder = nullptr;
};

#endif
