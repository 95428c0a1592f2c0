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
class EngineHolder : public SoNode {
 public:
  EngineHolder() {
    if (fieldData == nullptr) {
      fieldData = new SoFieldData(nullptr);
#define HOLDER_FIELD(name) fieldData->addField(this, #name, &name)
      HOLDER_FIELD(mf);
      HOLDER_FIELD(mf2);
      HOLDER_FIELD(mb);
      HOLDER_FIELD(mv2);
      HOLDER_FIELD(mv3);
      HOLDER_FIELD(mv3b);
      HOLDER_FIELD(mv4);
      HOLDER_FIELD(mr);
      HOLDER_FIELD(mm);
      HOLDER_FIELD(mstr);
      HOLDER_FIELD(f);
      HOLDER_FIELD(l);
      HOLDER_FIELD(s);
      HOLDER_FIELD(b);
      HOLDER_FIELD(t);
      HOLDER_FIELD(v3);
      HOLDER_FIELD(trig);
#undef HOLDER_FIELD
    }
    SoFieldList all;
    getFields(all);
    for (int i = 0; i < all.getLength(); i++) all[i]->setContainer(this);
  }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "EngineHolder", createInstance,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  static void *createInstance() { return new EngineHolder; }
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  const SoFieldData *getFieldData() const override { return fieldData; }

  void notify(SoNotList *list) override {
    notifications++;
    SoNode::notify(list);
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
  int notifications = 0;

 protected:
  ~EngineHolder() override {}

 private:
  static inline SoType classTypeId;
  static inline SoFieldData *fieldData = nullptr;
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
