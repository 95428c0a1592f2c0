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
#include "FieldHolderNode.h"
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
class HolderNode : public FieldHolderNode<HolderNode> {
 public:
  static constexpr const char *typeName = "HolderNode";
  HolderNode() {
    addFields({{"f", &f},         {"f2", &f2},       {"f3", &f3},     {"l", &l},       {"s", &s},
               {"us", &us},       {"ul", &ul},       {"b", &b},       {"mf", &mf},     {"ml", &ml},
               {"str", &str},     {"nm", &nm},       {"mstr", &mstr}, {"t", &t},       {"m", &m},
               {"r", &r},         {"mm", &mm},       {"v", &v},       {"trig", &trig}, {"node1", &node1},
               {"node2", &node2}, {"nodes", &nodes}, {"path", &path}, {"eng", &eng}});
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

 protected:
  ~HolderNode() override { destroyed++; }

 public:
  static inline int destroyed = 0;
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
