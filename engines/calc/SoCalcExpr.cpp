/*
 * Evaluates expression trees over floats and three-component vectors. Leaves are variables, bound
 * to their storage when constructed through the static lookup functions, which must therefore be
 * set beforehand; function calls and operators own their operands and delete them. eval starts at
 * a node and picks getFloat or getVec3f by its type, and each node pulls values from its operands
 * through the same two methods, while assignments push theirs through setFloat and setVec3f. The
 * base versions of these four methods serve as the error path: they call err, which sets the
 * shared error flag, and return zero so that evaluation can go on.
 */
#include "SoCalcExpr.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

SoCalcExpr::LookupFloatFunc *SoCalcExpr::lookupFloatField = SoCalcExpr::defaultLookupFloat;
SoCalcExpr::LookupVec3fFunc *SoCalcExpr::lookupVec3fField = SoCalcExpr::defaultLookupVec3f;
// Handed unchanged to the lookup functions as their first argument.
void *SoCalcExpr::data = nullptr;
// One flag for all expressions: a failure in any of them marks it.
int SoCalcExpr::error = 0;

namespace {

// The variable names, scalar and vector: inputs, outputs, temporaries.
const char *const kFloatNames[20] = {"a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",  "oa", "ob",
                                     "oc", "od", "ta", "tb", "tc", "td", "te", "tf", "tg", "th"};
const char *const kVecNames[20] = {"A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "oA", "oB",
                                   "oC", "oD", "tA", "tB", "tC", "tD", "tE", "tF", "tG", "tH"};

// The position found doubles as the storage slot in the default lookups: "ta" gives 12. The
// comparison is case sensitive, which keeps scalar "a" apart from vector "A".
int nameIndex(const char *const names[20], const char *name) {
  for (int i = 0; i < 20; i++)
    if (strcmp(names[i], name) == 0) return i;
  return -1;
}

// A float truncated toward zero, as an int when it lies in lo..hi;
// otherwise FALSE (NaN included) and nothing is converted.
bool truncatedIndex(float f, int lo, int hi, int &index) {
  const float t = std::trunc(f);
  // Written as a negated test because every comparison with NaN is false, so NaN is turned away
  // too. For 0..2, 2.9 passes as 2, -0.5 passes as 0 and 3.0 fails.
  if (!(t >= static_cast<float>(lo) && t <= static_cast<float>(hi))) return false;
  index = static_cast<int>(t);
  return true;
}

// A float truncated toward zero and clamped into the int range (NaN 0),
// for messages and integer arguments.
int clampedInt(float f) {
  if (std::isnan(f)) return 0;
  // The limits are compared in double because 2147483647 has no exact float value. Converting an
  // out-of-range value to int would be undefined, so 3e9 becomes 2147483647 before any cast.
  const double t = std::trunc(static_cast<double>(f));
  if (t <= -2147483648.0) return -2147483647 - 1;
  if (t >= 2147483647.0) return 2147483647;
  return static_cast<int>(t);
}

}  // namespace

SoCalcExpr::~SoCalcExpr() {}

void SoCalcExpr::print(int) {}

void SoCalcExpr::printSpace(int) {}

// Does not interrupt anything: it sets the flag and returns, so each caller has to carry on with a
// fallback value of its own.
void SoCalcExpr::err(const char *format, ...) {
  char buf[1000];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof(buf), format, ap);
  va_end(ap);
  error = 1;
}

float SoCalcExpr::getFloat() {
  err("Expr: internal error: can't get float val");
  return 0.0f;
}

SbVec3f SoCalcExpr::getVec3f() {
  err("Expr: internal error: can't get vector val");
  return SbVec3f(0.0f, 0.0f, 0.0f);
}

// Reached when the target cannot take a float, for example a variable with no storage. The result
// is 0 and not the value offered, so an enclosing assignment receives 0.
float SoCalcExpr::setFloat(float) {
  err("Expr: internal error: can't set float val");
  return 0.0f;
}

SbVec3f SoCalcExpr::setVec3f(const SbVec3f &) {
  err("Expr: internal error: can't set vector val");
  return SbVec3f(0.0f, 0.0f, 0.0f);
}

// The result is dropped; what remains of an evaluation is what its assignments stored.
void SoCalcExpr::eval() {
  if (type == VEC3F)
    getVec3f();
  else
    getFloat();
}

// The slots are static, so variables of the same name share one value across expressions, and it
// lasts from one evaluation to the next. An unknown name gives NULL, which SoCalcVar reports when
// the variable is used.
float *SoCalcExpr::defaultLookupFloat(void *, const char *name) {
  static float storage[20];
  const int i = nameIndex(kFloatNames, name);
  return i < 0 ? nullptr : &storage[i];
}

SbVec3f *SoCalcExpr::defaultLookupVec3f(void *, const char *name) {
  static SbVec3f storage[20] = {};
  const int i = nameIndex(kVecNames, name);
  return i < 0 ? nullptr : &storage[i];
}

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

void SoCalcExprList::eval() {
  // Runs in list order, so an expression sees what earlier ones assigned.
  for (int i = 0; i < getLength(); i++) (*this)[i]->eval();
}

// The list owns its expressions: those dropped are deleted first, while their pointers can still
// be reached.
void SoCalcExprList::truncate(int start) {
  for (int i = start; i < getLength(); i++) delete (*this)[i];
  SbPList::truncate(start);
}

void SoCalcExprList::print() {}

// ---------------------------------------------------------------------------
// Variables
// ---------------------------------------------------------------------------

SoCalcVar::SoCalcVar(const char *n, Type t) : SoCalcExpr(t), name(strdup(n)) {
  // The type picks the lookup and later the cast of the untyped storage pointer, so the two must
  // agree. That is why each accessor below checks type before it casts.
  if (t == VEC3F)
    storage = lookupVec3fField(data, n);
  else
    storage = lookupFloatField(data, n);
}

// The name came from strdup, so it needs free and not delete.
SoCalcVar::~SoCalcVar() { free(name); }

float SoCalcVar::getFloat() {
  if (type != FLOAT || storage == nullptr) return SoCalcExpr::getFloat();
  return *static_cast<float *>(storage);
}

SbVec3f SoCalcVar::getVec3f() {
  if (type != VEC3F || storage == nullptr) return SoCalcExpr::getVec3f();
  return *static_cast<SbVec3f *>(storage);
}

float SoCalcVar::setFloat(float value) {
  if (type != FLOAT || storage == nullptr) return SoCalcExpr::setFloat(value);
  *static_cast<float *>(storage) = value;
  return value;
}

SbVec3f SoCalcVar::setVec3f(const SbVec3f &value) {
  if (type != VEC3F || storage == nullptr) return SoCalcExpr::setVec3f(value);
  *static_cast<SbVec3f *>(storage) = value;
  return value;
}

// ---------------------------------------------------------------------------
// Function calls
// ---------------------------------------------------------------------------

SoCalcFunc::SoCalcFunc(const char *n, Type t) : SoCalcExpr(t), name(n), args(new SoCalcExprList) {}

SoCalcFunc::~SoCalcFunc() {
  args->truncate(0);
  delete args;
}

// Takes ownership of newArgs and destroys the old list with its expressions. newArgs must be
// neither NULL nor the list already held.
void SoCalcFunc::setArgs(SoCalcExprList *newArgs) {
  args->truncate(0);
  delete args;
  args = newArgs;
}

// Must run after the new list is in place. A wrong count or type only sets the error flag; the
// list stays installed. The loop stops at the shorter length, so missing arguments are reported by
// the count alone.
void SoCalcFunc::checkArgs(int wanted, const Type *types, const char *const *messages) {
  if (args->getLength() != wanted)
    err("Function %s: wrong number of arguments (%d should be %d)", name, args->getLength(), wanted);
  for (int i = 0; i < wanted && i < args->getLength(); i++)
    if (arg(i)->type != types[i]) err(messages[i], name);
}

namespace {

const char *const kScalarOne[] = {"Function %s: argument must be scalar"};
const char *const kScalars[] = {"Function %s: first argument must be scalar",
                                "Function %s: second argument must be scalar",
                                "Function %s: third argument must be scalar"};
const char *const kVectors[] = {"Function %s: first argument must be vector",
                                "Function %s: second argument must be vector"};
// checkArgs reads just the first wanted entries, so this table serves calls with one, two or three
// scalars.
const SoCalcExpr::Type kFFF[] = {SoCalcExpr::FLOAT, SoCalcExpr::FLOAT, SoCalcExpr::FLOAT};
const SoCalcExpr::Type kVV[] = {SoCalcExpr::VEC3F, SoCalcExpr::VEC3F};

}  // namespace

void SoCalcFunc_d::setArgs(SoCalcExprList *a) {
  SoCalcFunc::setArgs(a);
  checkArgs(1, kFFF, kScalarOne);
}

float SoCalcFunc_d::getFloat() { return static_cast<float>(func(static_cast<double>(arg(0)->getFloat()))); }

void SoCalcFunc_dd::setArgs(SoCalcExprList *a) {
  SoCalcFunc::setArgs(a);
  checkArgs(2, kFFF, kScalars);
}

float SoCalcFunc_dd::getFloat() {
  // Arguments go into locals first because C++ leaves the order of evaluation inside a call open,
  // and an argument may itself assign a variable.
  const double x = arg(0)->getFloat();
  const double y = arg(1)->getFloat();
  return static_cast<float>(func(x, y));
}

void SoCalcFunc_id::setArgs(SoCalcExprList *a) {
  SoCalcFunc::setArgs(a);
  checkArgs(2, kFFF, kScalars);
}

float SoCalcFunc_id::getFloat() {
  // Here the second argument is evaluated before the first, so the first sees any assignment made
  // in the second. The first is then cut to an int: 2.9 becomes 2.
  const double y = arg(1)->getFloat();
  const int x = clampedInt(arg(0)->getFloat());
  return static_cast<float>(func(x, y));
}

void SoCalcFunc_v::setArgs(SoCalcExprList *a) {
  SoCalcFunc::setArgs(a);
  checkArgs(1, kVV, kVectors);
}

float SoCalcFunc_v::getFloat() { return static_cast<float>(func(arg(0)->getVec3f())); }

void SoCalcFuncv_v::setArgs(SoCalcExprList *a) {
  SoCalcFunc::setArgs(a);
  checkArgs(1, kVV, kVectors);
}

SbVec3f SoCalcFuncv_v::getVec3f() { return func(arg(0)->getVec3f()); }

void SoCalcFunc_vv::setArgs(SoCalcExprList *a) {
  SoCalcFunc::setArgs(a);
  checkArgs(2, kVV, kVectors);
}

float SoCalcFunc_vv::getFloat() {
  const SbVec3f x = arg(0)->getVec3f();
  const SbVec3f y = arg(1)->getVec3f();
  return static_cast<float>(func(x, y));
}

void SoCalcFuncv_vv::setArgs(SoCalcExprList *a) {
  SoCalcFunc::setArgs(a);
  checkArgs(2, kVV, kVectors);
}

SbVec3f SoCalcFuncv_vv::getVec3f() {
  const SbVec3f x = arg(0)->getVec3f();
  const SbVec3f y = arg(1)->getVec3f();
  return func(x, y);
}

void SoCalcFuncv_ddd::setArgs(SoCalcExprList *a) {
  SoCalcFunc::setArgs(a);
  checkArgs(3, kFFF, kScalars);
}

SbVec3f SoCalcFuncv_ddd::getVec3f() {
  const double x = arg(0)->getFloat();
  const double y = arg(1)->getFloat();
  const double z = arg(2)->getFloat();
  return func(x, y, z);
}

// ---------------------------------------------------------------------------
// Operators
// ---------------------------------------------------------------------------

SoCalcBinaryOp::SoCalcBinaryOp(SoCalcExpr *l, SoCalcExpr *r, int allowed, Type t) : SoCalcExpr(t), left(l), right(r) {
  // Each operand pairing has one bit in allowed: float/float 1, float/vector 2, vector/float 4,
  // vector/vector 8. A mask of 9 thus accepts two operands of the same type only.
  const int pair = 1 << ((l->type == VEC3F ? 2 : 0) + (r->type == VEC3F ? 1 : 0));
  if ((allowed & pair) == 0) err("BinaryOp:  incompatible types (%s and %s)", typeName(l->type), typeName(r->type));
}

// Both operands are owned, so one subtree must not be used on both sides or in two nodes.
SoCalcBinaryOp::~SoCalcBinaryOp() {
  delete left;
  delete right;
}

// Returns what the target reports as stored, which lets assignments be chained.
float SoCalcAssign::getFloat() { return left->setFloat(right->getFloat()); }
SbVec3f SoCalcAssign::getVec3f() { return left->setVec3f(right->getVec3f()); }

float SoCalcPlus::getFloat() {
  // The left value is fetched in a statement of its own to fix the order: left first, then right.
  const float l = left->getFloat();
  return l + right->getFloat();
}
SbVec3f SoCalcPlus::getVec3f() {
  const SbVec3f l = left->getVec3f();
  return l + right->getVec3f();
}

float SoCalcMinus::getFloat() {
  const float l = left->getFloat();
  return l - right->getFloat();
}
SbVec3f SoCalcMinus::getVec3f() {
  const SbVec3f l = left->getVec3f();
  return l - right->getVec3f();
}

float SoCalcMult::getFloat() {
  const float l = left->getFloat();
  return l * right->getFloat();
}
SbVec3f SoCalcMult::getVec3f() {
  // The vector may stand on either side; the left operand is still evaluated first in both cases.
  if (left->type == VEC3F) {
    const SbVec3f v = left->getVec3f();
    return v * right->getFloat();
  }
  const float s = left->getFloat();
  return right->getVec3f() * s;
}

float SoCalcDivide::getFloat() {
  const float l = left->getFloat();
  return l / right->getFloat();
}
SbVec3f SoCalcDivide::getVec3f() {
  const SbVec3f v = left->getVec3f();
  // Multiplies by the reciprocal. A divisor of 0 makes it infinite, so (1, 0, 2) / 0 gives
  // infinity, NaN, infinity.
  return v * static_cast<float>(1.0 / static_cast<double>(right->getFloat()));
}

// The remainder of the operands truncated toward zero, with the sign of
// the left one; computed in floating point, so a right side that truncates
// to 0 gives NaN and no operand is ever converted to an integer.
float SoCalcMod::getFloat() {
  // For example, -7.9 and 3.2 become -7 and 3, and the result is -1.
  const double l = std::trunc(static_cast<double>(left->getFloat()));
  const double r = std::trunc(static_cast<double>(right->getFloat()));
  return static_cast<float>(std::fmod(l, r));
}
SbVec3f SoCalcMod::getVec3f() { return SoCalcExpr::getVec3f(); }

// A component index outside 0..2 gives 0.
float SoCalcIndex::getFloat() {
  const SbVec3f v = left->getVec3f();
  int i;
  if (!truncatedIndex(right->getFloat(), 0, 2, i)) return 0.0f;
  return v[i];
}
SbVec3f SoCalcIndex::getVec3f() { return SoCalcExpr::getVec3f(); }

// Truth is expressed as 1 or 0. With a NaN operand every comparison gives 0 except !=, which gives
// 1.
#define SO_CALC_COMPARISON(className, op)          \
  float className::getFloat() {                    \
    const float l = left->getFloat();              \
    return (l op right->getFloat()) ? 1.0f : 0.0f; \
  }                                                \
  SbVec3f className::getVec3f() { return SoCalcExpr::getVec3f(); }

SO_CALC_COMPARISON(SoCalcLessThan, <)
SO_CALC_COMPARISON(SoCalcGreaterThan, >)
SO_CALC_COMPARISON(SoCalcLessEQ, <=)
SO_CALC_COMPARISON(SoCalcGreaterEQ, >=)
SO_CALC_COMPARISON(SoCalcEquals, ==)
SO_CALC_COMPARISON(SoCalcNotEquals, !=)

#undef SO_CALC_COMPARISON

float SoCalcAnd::getFloat() {
  // The right side is skipped when the left is 0, so assignments inside it do not happen. The
  // result is 1 or 0, never an operand's own value.
  if (left->getFloat() == 0.0f) return 0.0f;
  return right->getFloat() != 0.0f ? 1.0f : 0.0f;
}
SbVec3f SoCalcAnd::getVec3f() { return SoCalcExpr::getVec3f(); }

float SoCalcOr::getFloat() {
  // Likewise, a nonzero left side settles the result and the right side is not evaluated.
  if (left->getFloat() != 0.0f) return 1.0f;
  return right->getFloat() != 0.0f ? 1.0f : 0.0f;
}
SbVec3f SoCalcOr::getVec3f() { return SoCalcExpr::getVec3f(); }

// ---------------------------------------------------------------------------
// Indexed assignment, negation, not, conditional
// ---------------------------------------------------------------------------

SoCalcAssignIndex::SoCalcAssignIndex(SoCalcExpr *t, SoCalcExpr *i, SoCalcExpr *v)
    : SoCalcExpr(FLOAT), target(t), index(i), value(v) {
  // A wrong type sets the error flag, but the node is still built and owns all three operands.
  if (t->type != VEC3F) err("In expressions of the form 'A[b] = c', A must be a vector");
  if (i->type != FLOAT) err("In expressions of the form 'A[b] = c', b must be a float");
  if (v->type != FLOAT) err("In expressions of the form 'A[b] = c', c must be a float");
}

SoCalcAssignIndex::~SoCalcAssignIndex() {
  delete target;
  delete index;
  delete value;
}

float SoCalcAssignIndex::getFloat() {
  const float v = value->getFloat();
  // Works on a copy of the whole vector; the target changes only when setVec3f writes it back,
  // with the other two components as they were read.
  SbVec3f vec = target->getVec3f();
  const float f = index->getFloat();
  int i;
  // A bad index is an error here, whereas reading through SoCalcIndex quietly gives 0. The target
  // stays unchanged and the value is still returned. clampedInt supplies the int that %d needs, so
  // 3.7 is reported as 3.
  if (!truncatedIndex(f, 0, 2, i)) {
    err("Vector index out of range (must be 0-2, is %d)", clampedInt(f));
    return v;
  }
  vec[i] = v;
  target->setVec3f(vec);
  return v;
}

SoCalcNot::~SoCalcNot() { delete operand; }

// A vector operand has no float value: it counts as 0.
float SoCalcNot::getFloat() { return operand->getFloat() == 0.0f ? 1.0f : 0.0f; }

SoCalcNegate::~SoCalcNegate() { delete operand; }

float SoCalcNegate::getFloat() { return -operand->getFloat(); }

SbVec3f SoCalcNegate::getVec3f() { return -operand->getVec3f(); }

SoCalcTernary::SoCalcTernary(SoCalcExpr *c, SoCalcExpr *t, SoCalcExpr *f)
    : SoCalcExpr(t->type), condition(c), ifTrue(t), ifFalse(f) {
  // The node takes its type from the true branch, so both branches must have the same type for
  // eval to suit either.
  if (c->type != FLOAT) err("Ternary:: conditional expression in ?: operator must be scalar");
  if (t->type != f->type)
    err("Ternary:: different types across ?: operator (%s and %s)", typeName(t->type), typeName(f->type));
}

SoCalcTernary::~SoCalcTernary() {
  delete condition;
  delete ifTrue;
  delete ifFalse;
}

// Only the chosen branch is evaluated, so assignments in the other one do not run. Any nonzero
// condition selects the true branch, NaN included.
float SoCalcTernary::getFloat() { return condition->getFloat() != 0.0f ? ifTrue->getFloat() : ifFalse->getFloat(); }

SbVec3f SoCalcTernary::getVec3f() { return condition->getFloat() != 0.0f ? ifTrue->getVec3f() : ifFalse->getVec3f(); }
