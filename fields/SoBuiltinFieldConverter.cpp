/*
 * Converts field values from one type to another inside the engine network. initClass registers
 * the class for each supported pair of types; an instance then learns its two types through
 * getInput and getOutput, which record them as kind numbers. On evaluation, each connected field
 * being written goes to doConversion, which splits the numbers into a kind and a single or
 * multiple form and picks a helper. The helpers cast without checking, so the registered pairs,
 * the recorded kinds and the dispatch have to agree.
 */
#include "SoBuiltinFieldConverter.h"

#include <cmath>
#include <cstdint>

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbTime.h"
#include "SoDB.h"
#include "SoMFBitMask.h"
#include "SoMFBool.h"
#include "SoMFColor.h"
#include "SoMFEnum.h"
#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoMFMatrix.h"
#include "SoMFName.h"
#include "SoMFNode.h"
#include "SoMFPath.h"
#include "SoMFPlane.h"
#include "SoMFRotation.h"
#include "SoMFShort.h"
#include "SoMFString.h"
#include "SoMFTime.h"
#include "SoMFULong.h"
#include "SoMFUShort.h"
#include "SoMFVec2f.h"
#include "SoMFVec3f.h"
#include "SoMFVec4f.h"
#include "SoSFBitMask.h"
#include "SoSFBool.h"
#include "SoSFColor.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFLong.h"
#include "SoSFMatrix.h"
#include "SoSFName.h"
#include "SoSFNode.h"
#include "SoSFPath.h"
#include "SoSFPlane.h"
#include "SoSFRotation.h"
#include "SoSFShort.h"
#include "SoSFString.h"
#include "SoSFTime.h"
#include "SoSFULong.h"
#include "SoSFUShort.h"
#include "SoSFVec2f.h"
#include "SoSFVec3f.h"
#include "SoSFVec4f.h"

SO_ENGINE_SOURCE(SoBuiltinFieldConverter);

namespace {

// The value kinds; a single-value kind is the multiple-value one plus
// SF_KIND.
enum Kind {
  NO_KIND = 0,
  BIT_MASK = 1,
  BOOL,
  COLOR,
  ENUM,
  FLOAT,
  LONG,
  MATRIX,
  NAME,
  NODE,
  PATH,
  PLANE,
  ROTATION,
  SHORT,
  STRING,
  TIME,
  ULONG,
  USHORT,
  VEC2F,
  VEC3F,
  VEC4F,
  // Loops run up to and including this value, so a kind added after VEC4F has to move it, and
  // needs its line in kindTypes and in the same-kind switch of doConversion.
  NUM_KINDS = VEC4F
};
// Larger than NUM_KINDS, so that one comparison tells the two forms apart: SoMFFloat is kind 5,
// SoSFFloat is 5 + 1024 = 1029.
const int SF_KIND = 1024;

struct KindTypes {
  SoType sf, mf;
};

// Takes the multiple-value number, 1 to 20, without SF_KIND; other numbers give a pair of bad
// types.
KindTypes kindTypes(int kind) {
  switch (kind) {
#define KIND_CASE(k, name) \
  case k:                  \
    return {SoSF##name::getClassTypeId(), SoMF##name::getClassTypeId()};
    KIND_CASE(BIT_MASK, BitMask)
    KIND_CASE(BOOL, Bool)
    KIND_CASE(COLOR, Color)
    KIND_CASE(ENUM, Enum)
    KIND_CASE(FLOAT, Float)
    KIND_CASE(LONG, Long)
    KIND_CASE(MATRIX, Matrix)
    KIND_CASE(NAME, Name)
    KIND_CASE(NODE, Node)
    KIND_CASE(PATH, Path)
    KIND_CASE(PLANE, Plane)
    KIND_CASE(ROTATION, Rotation)
    KIND_CASE(SHORT, Short)
    KIND_CASE(STRING, String)
    KIND_CASE(TIME, Time)
    KIND_CASE(ULONG, ULong)
    KIND_CASE(USHORT, UShort)
    KIND_CASE(VEC2F, Vec2f)
    KIND_CASE(VEC3F, Vec3f)
    KIND_CASE(VEC4F, Vec4f)
#undef KIND_CASE
    default:
      return {SoType::badType(), SoType::badType()};
  }
}

// The kind of a field type (exact types only), or NO_KIND.
int kindOf(SoType type) {
  for (int k = 1; k <= NUM_KINDS; k++) {
    KindTypes t = kindTypes(k);
    if (type == t.mf) return k;
    if (type == t.sf) return k + SF_KIND;
  }
  return NO_KIND;
}

// Has to name the same kinds as the numeric array in initClass: a pair registered there but
// refused here could fall through doConversion and leave its target unwritten.
SbBool isNumeric(int kind) {
  return kind == BOOL || kind == FLOAT || kind == LONG || kind == SHORT || kind == ULONG || kind == USHORT;
}

void addPair(SoType from, SoType to) { SoDB::addConverter(from, to, SoBuiltinFieldConverter::getClassTypeId()); }

// The four forms SF/MF to SF/MF between two kinds.
void addFourForms(int from, int to) {
  KindTypes a = kindTypes(from), b = kindTypes(to);
  addPair(a.sf, b.sf);
  addPair(a.mf, b.sf);
  addPair(a.sf, b.mf);
  addPair(a.mf, b.mf);
}

// ---------------------------------------------------------------------------
// Value access
// ---------------------------------------------------------------------------

// Single and multiple forms of one kind.
template <class SF, class MF>
void sameKind(SoField *in, SbBool inMulti, SoField *out) {
  // doConversion calls this only when the two forms differ, so inMulti alone tells the form of
  // both fields, and the casts depend on it.
  if (!inMulti) {
    static_cast<MF *>(out)->setValue(static_cast<SF *>(in)->getValue());
  } else {
    MF *m = static_cast<MF *>(in);
    // Only the first value fits a single field; an empty source leaves the target as it was.
    if (m->getNum() > 0) static_cast<SF *>(out)->setValue((*m)[0]);
  }
}

// Between two kinds with a conversion of one value.
template <class InSF, class InMF, class OutSF, class OutMF, class Convert>
void betweenKinds(SoField *in, SbBool inMulti, SoField *out, SbBool outMulti, Convert convert) {
  if (!inMulti) {
    auto v = convert(static_cast<InSF *>(in)->getValue());
    if (outMulti)
      static_cast<OutMF *>(out)->setValue(v);
    else
      static_cast<OutSF *>(out)->setValue(v);
    return;
  }
  InMF *m = static_cast<InMF *>(in);
  const int n = m->getNum();
  if (!outMulti) {
    if (n > 0) static_cast<OutSF *>(out)->setValue(convert((*m)[0]));
    return;
  }
  for (int i = 0; i < m->getNum(); i++) static_cast<OutMF *>(out)->set1Value(i, convert((*m)[i]));
}

// A numeric value on its way between kinds: a float, or the 32 bits of an
// integer (unsigned for ULong).
struct Number {
  SbBool isFloat;
  SbBool isUnsigned;
  float f;
  // An unsigned source keeps its 32 bits here, so 3000000000 is held as -1294967296 and has to be
  // read back through uint32_t.
  int32_t i;
};

Number numberOf(int kind, SoField *field, SbBool multi, int index) {
  Number n = {FALSE, FALSE, 0.0f, 0};
#define NUMBER_VALUE(cls) \
  (multi ? (*static_cast<SoMF##cls *>(field))[index] : static_cast<SoSF##cls *>(field)->getValue())
  switch (kind) {
    case FLOAT:
      n.isFloat = TRUE;
      n.f = NUMBER_VALUE(Float);
      break;
    case BOOL:
      n.i = static_cast<int32_t>(NUMBER_VALUE(Bool));
      break;
    case LONG:
      n.i = NUMBER_VALUE(Long);
      break;
    case SHORT:
      n.i = NUMBER_VALUE(Short);  // sign-extended
      break;
    case USHORT:
      n.i = NUMBER_VALUE(UShort);
      break;
    case ULONG:
      n.isUnsigned = TRUE;
      n.i = static_cast<int32_t>(NUMBER_VALUE(ULong));
      break;
    default:
      break;
  }
#undef NUMBER_VALUE
  return n;
}

// A float truncated toward zero to 32 bits. Out-of-range values (and NaN)
// are clamped: converting them directly is undefined.
int32_t truncateFloat(float f, SbBool toUnsigned) {
  // NaN has to go first, since every comparison below is false for it and it would reach the final
  // cast.
  if (std::isnan(f)) return 0;
  double t = std::trunc(static_cast<double>(f));
  // Only the upper half of the unsigned range is treated here: 3e9 passes through uint32_t and
  // keeps its bits. Smaller and negative values take the signed path below, so -1.0 ends as the
  // bits of 4294967295.
  if (toUnsigned) {
    if (t >= 4294967295.0) return static_cast<int32_t>(UINT32_MAX);
    if (t >= 2147483648.0) return static_cast<int32_t>(static_cast<uint32_t>(t));
  }
  if (t >= 2147483647.0) return INT32_MAX;
  if (t <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// Prepares a float and a 32-bit form of the number, then the target's kind chooses between them. A
// negative index sets a multiple field through setValue; a single field ignores the index.
void storeNumber(int kind, SoField *field, SbBool multi, int index, const Number &n) {
  float asFloat;
  // Without the unsigned case, a ULong of 3000000000 would reach a float field as a negative
  // number.
  if (n.isFloat)
    asFloat = n.f;
  else if (n.isUnsigned)
    asFloat = static_cast<float>(static_cast<double>(static_cast<uint32_t>(n.i)));
  else
    asFloat = static_cast<float>(n.i);
  // Only a ULong target gets the unsigned range. For a Short or UShort the float is first cut to a
  // signed 32-bit integer and then to its low 16 bits: 70000.0 becomes 70000 and is stored as
  // 4464.
  const int32_t bits = n.isFloat ? truncateFloat(n.f, kind == ULONG) : n.i;

#define STORE(cls, value)                                       \
  do {                                                          \
    if (!multi)                                                 \
      static_cast<SoSF##cls *>(field)->setValue(value);         \
    else if (index < 0)                                         \
      static_cast<SoMF##cls *>(field)->setValue(value);         \
    else                                                        \
      static_cast<SoMF##cls *>(field)->set1Value(index, value); \
  } while (0)
  switch (kind) {
    case FLOAT:
      STORE(Float, asFloat);
      break;
    case BOOL:
      // The integer is kept as it is, not reduced to 0 or 1.
      STORE(Bool, static_cast<SbBool>(bits));
      break;
    case LONG:
      STORE(Long, bits);
      break;
    case ULONG:
      STORE(ULong, static_cast<uint32_t>(bits));
      break;
    case SHORT:
      STORE(Short, static_cast<short>(static_cast<int16_t>(static_cast<uint32_t>(bits) & 0xffffu)));
      break;
    case USHORT:
      STORE(UShort, static_cast<unsigned short>(static_cast<uint32_t>(bits) & 0xffffu));
      break;
    default:
      break;
  }
#undef STORE
}

void numericConversion(int inKind, SoField *in, SbBool inMulti, int outKind, SoField *out, SbBool outMulti) {
  if (!inMulti) {
    // The index -1 marks a single source: a multiple target is then written by setValue rather
    // than at one position.
    storeNumber(outKind, out, outMulti, -1, numberOf(inKind, in, FALSE, 0));
    return;
  }
  SoMField *m = static_cast<SoMField *>(in);
  if (!outMulti) {
    if (m->getNum() > 0) storeNumber(outKind, out, FALSE, 0, numberOf(inKind, in, TRUE, 0));
    return;
  }
  for (int i = 0; i < m->getNum(); i++) storeNumber(outKind, out, TRUE, i, numberOf(inKind, in, TRUE, i));
}

SbString timeText(const SbTime &t) {
  // Both parts are joined in a double, which keeps the microseconds. The limit below is about
  // 364.6 days; a negative time counts as a duration.
  double seconds = static_cast<double>(t.getSeconds()) + static_cast<double>(t.getMicroseconds()) / 1000000.0;
  // Beyond about a year it is a date, otherwise a duration.
  if (seconds > 31500000.0) return t.formatDate("%A, %D %r");
  return t.format("%S.%i");
}

// Times are handled apart because their text comes from timeText; other kinds use the field's own
// text. String sources do not come here, since doConversion deals with equal kinds first.
void toString(int inKind, SoField *in, SbBool inMulti, SoField *out, SbBool outMulti) {
  SbString text;
  if (inKind == TIME) {
    if (!inMulti) {
      text = timeText(static_cast<SoSFTime *>(in)->getValue());
      if (outMulti)
        static_cast<SoMFString *>(out)->set1Value(0, text);
      else
        static_cast<SoSFString *>(out)->setValue(text);
      return;
    }
    SoMFTime *m = static_cast<SoMFTime *>(in);
    if (!outMulti) {
      if (m->getNum() > 0) static_cast<SoSFString *>(out)->setValue(timeText((*m)[0]));
      return;
    }
    for (int i = 0; i < m->getNum(); i++) static_cast<SoMFString *>(out)->set1Value(i, timeText((*m)[i]));
    return;
  }

  // A single string receives the text of the whole field, even when the source holds many values;
  // of a multiple time source only the first value is used.
  if (!outMulti) {
    in->get(text);
    static_cast<SoSFString *>(out)->setValue(text);
  } else if (!inMulti) {
    in->get(text);
    static_cast<SoMFString *>(out)->set1Value(0, text);
  } else {
    SoMField *m = static_cast<SoMField *>(in);
    for (int i = 0; i < m->getNum(); i++) {
      m->get1(i, text);
      static_cast<SoMFString *>(out)->set1Value(i, text);
    }
  }
}

// The string's value text is read by the target's own reader; text the
// target cannot read leaves it unchanged, with a read error posted.
void fromString(SoField *in, SbBool inMulti, SoField *out, SbBool outMulti) {
  SbString text;
  // Only between two multiple fields is the text handed over value by value. In the other forms
  // get renders the whole source and one set reads it.
  if (inMulti && outMulti) {
    SoMField *m = static_cast<SoMField *>(in);
    for (int i = 0; i < m->getNum(); i++) {
      m->get1(i, text);
      static_cast<SoMField *>(out)->set1(i, text.getString());
    }
    return;
  }
  in->get(text);
  out->set(text.getString());
}

SbVec3f colorToVec(const SbColor &c) { return SbVec3f(c[0], c[1], c[2]); }
SbColor vecToColor(const SbVec3f &v) { return SbColor(v[0], v[1], v[2]); }
SbTime floatToTime(float f) { return SbTime(static_cast<double>(f)); }
// The sum is formed in double and rounded to float once: 2 seconds and 500000 microseconds give
// 2.5.
float timeToFloat(const SbTime &t) {
  return static_cast<float>(static_cast<double>(t.getSeconds()) + static_cast<double>(t.getMicroseconds()) / 1000000.0);
}
SbMatrix rotationToMatrix(const SbRotation &r) {
  SbMatrix m;
  m.setRotate(r);
  return m;
}
SbRotation matrixToRotation(const SbMatrix &m) { return SbRotation(m); }

}  // namespace

// The field classes need their types before this runs, since kindTypes reads them, and this class
// needs its own before the first addPair, which passes it on. A pair added here also needs a
// branch in doConversion.
void SoBuiltinFieldConverter::initClass() {
  SO_ENGINE_INIT_CLASS(SoBuiltinFieldConverter, SoFieldConverter, "BuiltinFieldConverter");
  classTypeId.makeInternal();

  // Single and multiple forms of every kind.
  for (int k = 1; k <= NUM_KINDS; k++) {
    KindTypes t = kindTypes(k);
    addPair(t.sf, t.mf);
    addPair(t.mf, t.sf);
  }
  // Every kind to and from strings.
  const KindTypes str = kindTypes(STRING);
  for (int k = 1; k <= NUM_KINDS; k++) {
    if (k == STRING) continue;
    KindTypes t = kindTypes(k);
    addPair(t.sf, str.sf);
    addPair(t.mf, str.sf);
    addPair(t.sf, str.mf);
    addPair(t.mf, str.mf);
    addPair(str.sf, t.sf);
    addPair(str.sf, t.mf);
    addPair(str.mf, t.sf);
    addPair(str.mf, t.mf);
  }
  // The numeric kinds among each other.
  static const int numeric[] = {BOOL, FLOAT, LONG, SHORT, ULONG, USHORT};
  // The two loops meet both orders of a pair, 6 x 5 = 30 in all, so no reversed call is needed as
  // it is below.
  for (int a : numeric)
    for (int b : numeric)
      if (a != b) addFourForms(a, b);
  // The other pairs of kinds, both ways.
  addFourForms(COLOR, VEC3F);
  addFourForms(VEC3F, COLOR);
  addFourForms(FLOAT, TIME);
  addFourForms(TIME, FLOAT);
  addFourForms(MATRIX, ROTATION);
  addFourForms(ROTATION, MATRIX);
}

SoBuiltinFieldConverter::SoBuiltinFieldConverter()
    : input(nullptr), output(nullptr), inType(NO_KIND), outType(NO_KIND) {
  SO_ENGINE_CONSTRUCTOR(SoBuiltinFieldConverter);
  // Each instance has descriptions of its own, begun from the class's, because getInput and
  // getOutput add entries whose types differ between instances.
  instanceInputData = new SoFieldData(inputData);
  instanceOutputData = new SoEngineOutputData(outputData);
  // With FALSE, writeInstance of SoEngine writes the input and output types along with the fields.
  isBuiltIn = FALSE;
}

SoBuiltinFieldConverter::~SoBuiltinFieldConverter() {
  delete instanceInputData;
  delete instanceOutputData;
  delete input;
  delete output;
}

SoField *SoBuiltinFieldConverter::getInput(SoType type) {
  // An instance takes one input; a second request gets null and the first field stays.
  if (input != nullptr) return nullptr;
  input = static_cast<SoField *>(type.createInstance());
  if (input == nullptr) return nullptr;
  input->setContainer(this);
  instanceInputData->addField(this, "input", input);
  inType = kindOf(type);
  return input;
}

SoEngineOutput *SoBuiltinFieldConverter::getOutput(SoType type) {
  if (output != nullptr) return nullptr;
  output = new SoEngineOutput;
  output->setContainer(this);
  instanceOutputData->addOutput(this, "output", output, type);
  // The kind is recorded here because doConversion receives a plain SoField pointer and chooses
  // its casts by this number.
  outType = kindOf(type);
  return output;
}

void SoBuiltinFieldConverter::evaluate() {
  if (output == nullptr) return;
  for (int i = 0; i < output->getNumConnections(); i++)
    if (output->isWritingField(i)) doConversion((*output)[i]);
}

void SoBuiltinFieldConverter::doConversion(SoField *out) {
  if (input == nullptr || inType == NO_KIND || outType == NO_KIND) return;
  // Undoes the numbering of kindOf: 1029 is not below 1024, hence a single field, and 1029 - 1024
  // = 5 is FLOAT; 5 itself is the multiple form.
  const SbBool inMulti = inType < SF_KIND, outMulti = outType < SF_KIND;
  const int inKind = inMulti ? inType : inType - SF_KIND;
  const int outKind = outMulti ? outType : outType - SF_KIND;

  if (inKind == outKind) {
    if (inMulti == outMulti) return;
    switch (inKind) {
#define SAME_CASE(k, name)                                 \
  case k:                                                  \
    sameKind<SoSF##name, SoMF##name>(input, inMulti, out); \
    break;
      SAME_CASE(BIT_MASK, BitMask)
      SAME_CASE(BOOL, Bool)
      SAME_CASE(COLOR, Color)
      SAME_CASE(ENUM, Enum)
      SAME_CASE(FLOAT, Float)
      SAME_CASE(LONG, Long)
      SAME_CASE(MATRIX, Matrix)
      SAME_CASE(NAME, Name)
      SAME_CASE(NODE, Node)
      SAME_CASE(PATH, Path)
      SAME_CASE(PLANE, Plane)
      SAME_CASE(ROTATION, Rotation)
      SAME_CASE(SHORT, Short)
      SAME_CASE(STRING, String)
      SAME_CASE(TIME, Time)
      SAME_CASE(ULONG, ULong)
      SAME_CASE(USHORT, UShort)
      SAME_CASE(VEC2F, Vec2f)
      SAME_CASE(VEC3F, Vec3f)
      SAME_CASE(VEC4F, Vec4f)
#undef SAME_CASE
      default:
        break;
    }
    return;
  }

  // Strings are tested before the special pairs because they combine with all the other kinds.
  if (outKind == STRING) {
    toString(inKind, input, inMulti, out, outMulti);
  } else if (inKind == STRING) {
    fromString(input, inMulti, out, outMulti);
  } else if (isNumeric(inKind) && isNumeric(outKind)) {
    numericConversion(inKind, input, inMulti, outKind, out, outMulti);
  } else if (inKind == COLOR && outKind == VEC3F) {
    betweenKinds<SoSFColor, SoMFColor, SoSFVec3f, SoMFVec3f>(input, inMulti, out, outMulti, colorToVec);
  } else if (inKind == VEC3F && outKind == COLOR) {
    betweenKinds<SoSFVec3f, SoMFVec3f, SoSFColor, SoMFColor>(input, inMulti, out, outMulti, vecToColor);
  } else if (inKind == FLOAT && outKind == TIME) {
    betweenKinds<SoSFFloat, SoMFFloat, SoSFTime, SoMFTime>(input, inMulti, out, outMulti, floatToTime);
  } else if (inKind == TIME && outKind == FLOAT) {
    betweenKinds<SoSFTime, SoMFTime, SoSFFloat, SoMFFloat>(input, inMulti, out, outMulti, timeToFloat);
  } else if (inKind == ROTATION && outKind == MATRIX) {
    betweenKinds<SoSFRotation, SoMFRotation, SoSFMatrix, SoMFMatrix>(input, inMulti, out, outMulti, rotationToMatrix);
  } else if (inKind == MATRIX && outKind == ROTATION) {
    betweenKinds<SoSFMatrix, SoMFMatrix, SoSFRotation, SoMFRotation>(input, inMulti, out, outMulti, matrixToRotation);
  }
  // No other pair is registered.
}
