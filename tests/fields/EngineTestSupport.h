// Helpers for the engine, converter, object-field and byte-stream tests (to
// be included by one test file only: it defines the engine class's statics): a
// small engine class built like every toolkit engine, a node with fields of
// many types, error capture, and writing scenes to text.
#ifndef GLIMMORA_TESTS_FIELDS_ENGINETESTSUPPORT_H
#define GLIMMORA_TESTS_FIELDS_ENGINETESTSUPPORT_H

#include <cstdlib>
#include <string>
#include <vector>

#include "SceneText.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoError.h"
#include "SoFieldData.h"
#include "SoInput.h"
#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoMFMatrix.h"
#include "SoMFNode.h"
#include "SoMFString.h"
#include "SoNode.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoSFBool.h"
#include "SoSFEngine.h"
#include "SoSFFloat.h"
#include "SoSFLong.h"
#include "SoSFMatrix.h"
#include "SoSFName.h"
#include "SoSFNode.h"
#include "SoSFPath.h"
#include "SoSFRotation.h"
#include "SoSFShort.h"
#include "SoSFString.h"
#include "SoSFTime.h"
#include "SoSFTrigger.h"
#include "SoSFULong.h"
#include "SoSFUShort.h"
#include "SoSFVec3f.h"
#include "SoSubEngine.h"
#include "SoWriteAction.h"

// An engine with two float inputs and their sum as output, counting its
// evaluations, input changes and destruction.
class TestSumEngine : public SoEngine {
  SO_ENGINE_HEADER(TestSumEngine);

 public:
  TestSumEngine() {
    SO_ENGINE_CONSTRUCTOR(TestSumEngine);
    SO_ENGINE_ADD_INPUT(a, (0.0f));
    SO_ENGINE_ADD_INPUT(b, (0.0f));
    SO_ENGINE_ADD_OUTPUT(sum, SoSFFloat);
    isBuiltIn = TRUE;
  }

  SoSFFloat a, b;
  SoEngineOutput sum;

  static inline int evaluations = 0, inputChanges = 0, destroyed = 0;
  static inline SoField *lastChanged = nullptr;

 private:
  ~TestSumEngine() override { destroyed++; }
  void evaluate() override {
    evaluations++;
    SO_ENGINE_OUTPUT(sum, SoSFFloat, setValue(a.getValue() + b.getValue()));
  }
  void inputChanged(SoField *which) override {
    inputChanges++;
    lastChanged = which;
  }
};

SO_ENGINE_SOURCE(TestSumEngine)

inline void TestSumEngine::initClass() {
  if (!classTypeId.isBad()) return;
  SO_ENGINE_INIT_CLASS(TestSumEngine, SoEngine, "TestSumEngine");
}

// A node with fields of many types, for connections and object fields.
class HolderNode : public SoNode {
 public:
  HolderNode() {
    if (fieldData == nullptr) {
      fieldData = new SoFieldData(nullptr);
#define HOLDER_FIELD(name) fieldData->addField(this, #name, &name)
      HOLDER_FIELD(f);
      HOLDER_FIELD(f2);
      HOLDER_FIELD(f3);
      HOLDER_FIELD(l);
      HOLDER_FIELD(s);
      HOLDER_FIELD(us);
      HOLDER_FIELD(ul);
      HOLDER_FIELD(b);
      HOLDER_FIELD(mf);
      HOLDER_FIELD(ml);
      HOLDER_FIELD(str);
      HOLDER_FIELD(nm);
      HOLDER_FIELD(mstr);
      HOLDER_FIELD(t);
      HOLDER_FIELD(m);
      HOLDER_FIELD(r);
      HOLDER_FIELD(mm);
      HOLDER_FIELD(v);
      HOLDER_FIELD(trig);
      HOLDER_FIELD(node1);
      HOLDER_FIELD(node2);
      HOLDER_FIELD(nodes);
      HOLDER_FIELD(path);
      HOLDER_FIELD(eng);
#undef HOLDER_FIELD
    }
    SoFieldList all;
    getFields(all);
    for (int i = 0; i < all.getLength(); i++) all[i]->setContainer(this);
  }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "HolderNode", createInstance,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  static void *createInstance() { return new HolderNode; }
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  const SoFieldData *getFieldData() const override { return fieldData; }

  void notify(SoNotList *list) override {
    notifications++;
    SoNode::notify(list);
  }

  SoSFFloat f, f2, f3;
  SoSFLong l;
  SoSFShort s;
  SoSFUShort us;
  SoSFULong ul;
  SoSFBool b;
  SoMFFloat mf;
  SoMFLong ml;
  SoSFString str;
  SoSFName nm;
  SoMFString mstr;
  SoSFTime t;
  SoSFMatrix m;
  SoSFRotation r;
  SoMFMatrix mm;
  SoSFVec3f v;
  SoSFTrigger trig;
  SoSFNode node1, node2;
  SoMFNode nodes;
  SoSFPath path;
  SoSFEngine eng;
  int notifications = 0;

 protected:
  ~HolderNode() override { destroyed++; }

 public:
  static inline int destroyed = 0;

 private:
  static inline SoType classTypeId;
  static inline SoFieldData *fieldData = nullptr;
};

// Collects the errors of one class while alive.
template <class ErrorClass>
class Errors {
 public:
  Errors() {
    oldCB = ErrorClass::getHandlerCallback();
    oldData = ErrorClass::getHandlerData();
    ErrorClass::setHandlerCallback(collect, this);
  }
  ~Errors() { ErrorClass::setHandlerCallback(oldCB, oldData); }
  bool contains(const std::string &s) const {
    for (const std::string &m : messages)
      if (m.find(s) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> messages;

 private:
  static void collect(const SoError *e, void *data) {
    static_cast<Errors *>(data)->messages.push_back(e->getDebugString().getString());
  }
  SoErrorHandlerCallback *oldCB;
  void *oldData;
};

inline void *growForTest(void *p, size_t n) { return realloc(p, n); }

inline void initEngineTestClasses() {
  SoDB::init();
  TestSumEngine::initClass();
  HolderNode::initClass();
}

#endif
