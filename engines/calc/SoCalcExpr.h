#ifndef GLIMMORA_SOCALCEXPR_H
#define GLIMMORA_SOCALCEXPR_H

// The expression trees of the calculator engine: one tree per assignment
// statement, built once when the expression text changes and run once per
// index. Values are floats and SbVec3f vectors; every node knows its value
// type from the moment it is built. Type errors found while building, and
// internal errors while running, only set SoCalcExpr::error (the message
// itself is dropped).

#include "SbBasic.h"
#include "SbPList.h"
#include "SbVec3f.h"

class SoCalcExprList;

class SoCalcExpr {
 public:
  enum Type { FLOAT, VEC3F };

  typedef float *LookupFloatFunc(void *data, const char *name);
  typedef SbVec3f *LookupVec3fFunc(void *data, const char *name);

  virtual ~SoCalcExpr();
  virtual void print(int level);
  virtual float getFloat();
  virtual SbVec3f getVec3f();
  // Only variables store values.
  virtual float setFloat(float value);
  virtual SbVec3f setVec3f(const SbVec3f &value);
  // Runs the node and drops its value (how a statement is run).
  virtual void eval();

  // Records an error: formats the message and sets error.
  static void err(const char *format, ...) SB_PRINTF_FORMAT(1, 2);
  static void printSpace(int level);
  static const char *typeName(Type t) { return t == FLOAT ? "float" : "Vec3f"; }

  // The storage of variables, found by name when a variable is built: the
  // hooks and their data pointer are installed by the parser.
  static LookupFloatFunc *lookupFloatField;
  static LookupVec3fFunc *lookupVec3fField;
  static void *data;
  static int error;

  // Hooks that know the twenty scalar and twenty vector names and give
  // storage of their own, for nodes built outside a parse.
  static float *defaultLookupFloat(void *data, const char *name);
  static SbVec3f *defaultLookupVec3f(void *data, const char *name);

  const Type type;

 protected:
  explicit SoCalcExpr(Type t) : type(t) {}

 private:
  SoCalcExpr(const SoCalcExpr &) = delete;
  SoCalcExpr &operator=(const SoCalcExpr &) = delete;
};

// An ordered list of statements (or arguments). The expressions in it
// belong to it but are deleted only by truncate.
class SoCalcExprList : public SbPList {
 public:
  void append(SoCalcExpr *e) { SbPList::append(e); }
  SoCalcExpr *operator[](int i) const { return static_cast<SoCalcExpr *>(get(i)); }
  // Runs every statement in order.
  void eval();
  // Deletes the expressions from start on and shortens the list.
  void truncate(int start);
  void print();
};

class SoCalcConst : public SoCalcExpr {
 public:
  explicit SoCalcConst(float v) : SoCalcExpr(FLOAT), value(v) {}
  float getFloat() override { return value; }

 private:
  float value;
};

// A variable: the storage the engine keeps under its name.
class SoCalcVar : public SoCalcExpr {
 public:
  SoCalcVar(const char *name, Type type);
  ~SoCalcVar() override;
  float getFloat() override;
  SbVec3f getVec3f() override;
  float setFloat(float value) override;
  SbVec3f setVec3f(const SbVec3f &value) override;

 private:
  char *name;
  void *storage;  // float* or SbVec3f*, by type
};

// A function call: the function's name, its arguments and, in each shape
// class, the function itself.
class SoCalcFunc : public SoCalcExpr {
 public:
  ~SoCalcFunc() override;
  // A copy without arguments.
  virtual SoCalcFunc *dup() const = 0;
  // Takes the argument list and checks it against the shape.
  virtual void setArgs(SoCalcExprList *args);
  const char *getName() const { return name; }

 protected:
  SoCalcFunc(const char *name, Type type);
  // Checks the number of arguments and then the type of each one given.
  void checkArgs(int wanted, const Type *types, const char *const *messages);
  SoCalcExpr *arg(int i) const { return (*args)[i]; }

  const char *name;  // the function table's text
  SoCalcExprList *args;
};

class SoCalcFunc_d : public SoCalcFunc {
 public:
  typedef double Func(double);
  SoCalcFunc_d(const char *name, Func *f) : SoCalcFunc(name, FLOAT), func(f) {}
  SoCalcFunc *dup() const override { return new SoCalcFunc_d(name, func); }
  void setArgs(SoCalcExprList *args) override;
  float getFloat() override;

 private:
  Func *func;
};

class SoCalcFunc_dd : public SoCalcFunc {
 public:
  typedef double Func(double, double);
  SoCalcFunc_dd(const char *name, Func *f) : SoCalcFunc(name, FLOAT), func(f) {}
  SoCalcFunc *dup() const override { return new SoCalcFunc_dd(name, func); }
  void setArgs(SoCalcExprList *args) override;
  float getFloat() override;

 private:
  Func *func;
};

class SoCalcFunc_id : public SoCalcFunc {
 public:
  typedef double Func(int, double);
  SoCalcFunc_id(const char *name, Func *f) : SoCalcFunc(name, FLOAT), func(f) {}
  SoCalcFunc *dup() const override { return new SoCalcFunc_id(name, func); }
  void setArgs(SoCalcExprList *args) override;
  float getFloat() override;

 private:
  Func *func;
};

class SoCalcFunc_v : public SoCalcFunc {
 public:
  typedef double Func(const SbVec3f &);
  SoCalcFunc_v(const char *name, Func *f) : SoCalcFunc(name, FLOAT), func(f) {}
  SoCalcFunc *dup() const override { return new SoCalcFunc_v(name, func); }
  void setArgs(SoCalcExprList *args) override;
  float getFloat() override;

 private:
  Func *func;
};

class SoCalcFuncv_v : public SoCalcFunc {
 public:
  typedef SbVec3f Func(const SbVec3f &);
  SoCalcFuncv_v(const char *name, Func *f) : SoCalcFunc(name, VEC3F), func(f) {}
  SoCalcFunc *dup() const override { return new SoCalcFuncv_v(name, func); }
  void setArgs(SoCalcExprList *args) override;
  SbVec3f getVec3f() override;

 private:
  Func *func;
};

class SoCalcFunc_vv : public SoCalcFunc {
 public:
  typedef double Func(const SbVec3f &, const SbVec3f &);
  SoCalcFunc_vv(const char *name, Func *f) : SoCalcFunc(name, FLOAT), func(f) {}
  SoCalcFunc *dup() const override { return new SoCalcFunc_vv(name, func); }
  void setArgs(SoCalcExprList *args) override;
  float getFloat() override;

 private:
  Func *func;
};

class SoCalcFuncv_vv : public SoCalcFunc {
 public:
  typedef SbVec3f Func(const SbVec3f &, const SbVec3f &);
  SoCalcFuncv_vv(const char *name, Func *f) : SoCalcFunc(name, VEC3F), func(f) {}
  SoCalcFunc *dup() const override { return new SoCalcFuncv_vv(name, func); }
  void setArgs(SoCalcExprList *args) override;
  SbVec3f getVec3f() override;

 private:
  Func *func;
};

class SoCalcFuncv_ddd : public SoCalcFunc {
 public:
  typedef SbVec3f Func(double, double, double);
  SoCalcFuncv_ddd(const char *name, Func *f) : SoCalcFunc(name, VEC3F), func(f) {}
  SoCalcFunc *dup() const override { return new SoCalcFuncv_ddd(name, func); }
  void setArgs(SoCalcExprList *args) override;
  SbVec3f getVec3f() override;

 private:
  Func *func;
};

// Two operands; the constructor checks their types against the allowed
// pairs: 1 float-float, 2 float-vector, 4 vector-float, 8 vector-vector.
class SoCalcBinaryOp : public SoCalcExpr {
 public:
  ~SoCalcBinaryOp() override;

 protected:
  SoCalcBinaryOp(SoCalcExpr *left, SoCalcExpr *right, int allowed, Type type);
  SoCalcExpr *left;
  SoCalcExpr *right;
};

// The operator classes, each with its allowed type pairs; the node's type
// is given by the parser.
#define SO_CALC_BINARY_OP(className, allowedPairs)                                             \
  class className : public SoCalcBinaryOp {                                                    \
   public:                                                                                     \
    className(SoCalcExpr *l, SoCalcExpr *r, Type t) : SoCalcBinaryOp(l, r, allowedPairs, t) {} \
    float getFloat() override;                                                                 \
    SbVec3f getVec3f() override;                                                               \
  }

SO_CALC_BINARY_OP(SoCalcAssign, 9);
SO_CALC_BINARY_OP(SoCalcPlus, 9);
SO_CALC_BINARY_OP(SoCalcMinus, 9);
SO_CALC_BINARY_OP(SoCalcMult, 7);
SO_CALC_BINARY_OP(SoCalcDivide, 5);
SO_CALC_BINARY_OP(SoCalcMod, 1);
SO_CALC_BINARY_OP(SoCalcIndex, 4);
SO_CALC_BINARY_OP(SoCalcLessThan, 1);
SO_CALC_BINARY_OP(SoCalcGreaterThan, 1);
SO_CALC_BINARY_OP(SoCalcLessEQ, 1);
SO_CALC_BINARY_OP(SoCalcGreaterEQ, 1);
SO_CALC_BINARY_OP(SoCalcEquals, 1);
SO_CALC_BINARY_OP(SoCalcNotEquals, 1);
SO_CALC_BINARY_OP(SoCalcAnd, 1);
SO_CALC_BINARY_OP(SoCalcOr, 1);

#undef SO_CALC_BINARY_OP

// target[index] = value.
class SoCalcAssignIndex : public SoCalcExpr {
 public:
  SoCalcAssignIndex(SoCalcExpr *target, SoCalcExpr *index, SoCalcExpr *value);
  ~SoCalcAssignIndex() override;
  float getFloat() override;

 private:
  SoCalcExpr *target;
  SoCalcExpr *index;
  SoCalcExpr *value;
};

class SoCalcNot : public SoCalcExpr {
 public:
  explicit SoCalcNot(SoCalcExpr *e) : SoCalcExpr(FLOAT), operand(e) {}
  ~SoCalcNot() override;
  float getFloat() override;

 private:
  SoCalcExpr *operand;
};

class SoCalcNegate : public SoCalcExpr {
 public:
  explicit SoCalcNegate(SoCalcExpr *e) : SoCalcExpr(e->type), operand(e) {}
  ~SoCalcNegate() override;
  float getFloat() override;
  SbVec3f getVec3f() override;

 private:
  SoCalcExpr *operand;
};

// condition ? ifTrue : ifFalse.
class SoCalcTernary : public SoCalcExpr {
 public:
  SoCalcTernary(SoCalcExpr *condition, SoCalcExpr *ifTrue, SoCalcExpr *ifFalse);
  ~SoCalcTernary() override;
  float getFloat() override;
  SbVec3f getVec3f() override;

 private:
  SoCalcExpr *condition;
  SoCalcExpr *ifTrue;
  SoCalcExpr *ifFalse;
};

#endif
