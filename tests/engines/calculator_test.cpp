// The calculator: its expression language (parse and type errors), the
// expression trees, and the engine that runs them once per index.

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "EngineFixtures.h"
#include "SoCalculator.h"
#include "calc/SoCalcExpr.h"
#include "calc/SoCalcParser.h"

namespace {

using CalculatorTest = EngineTest;

// Variables of one test, found by the parser through these hooks.
struct Vars {
  // Indexed in the order of kFloatNames: 0 to 7 are the inputs a to h, 8 to 11 the outputs oa to
  // od, 12 to 19 the temporaries ta to th. Tests use these numbers directly, so reordering the
  // names breaks them.
  float f[20] = {};
  SbVec3f v[20];
  Vars() {
    for (SbVec3f &x : v) x.setValue(0, 0, 0);
  }
};

const char *const kFloatNames[20] = {"a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",  "oa", "ob",
                                     "oc", "od", "ta", "tb", "tc", "td", "te", "tf", "tg", "th"};
const char *const kVecNames[20] = {"A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "oA", "oB",
                                   "oC", "oD", "tA", "tB", "tC", "tD", "tE", "tF", "tG", "tH"};

// Returns the address of the variable itself, so the same pointer serves reading and assigning.
// data is the Vars given to the parser, and a name outside the table gives nullptr, which marks it
// as unknown.
float *lookupF(void *data, const char *name) {
  for (int i = 0; i < 20; i++)
    if (strcmp(name, kFloatNames[i]) == 0) return &static_cast<Vars *>(data)->f[i];
  return nullptr;
}

SbVec3f *lookupV(void *data, const char *name) {
  for (int i = 0; i < 20; i++)
    if (strcmp(name, kVecNames[i]) == 0) return &static_cast<Vars *>(data)->v[i];
  return nullptr;
}

// Parses a text into a fresh parser; runs the statements once.
class Program {
 public:
  explicit Program(const char *text) : parser(lookupF, lookupV, &vars) { ok = parser.parse(text); }
  // Sets the three inputs, evaluates every statement in list order and returns oa. The other
  // variables are not reset, so a second run on the same Program starts from the temporaries and
  // outputs the first one left.
  float run(float a = 0, float b = 0, float c = 0) {
    vars.f[0] = a;
    vars.f[1] = b;
    vars.f[2] = c;
    parser.exprList->eval();
    return vars.f[8];  // oa
  }
  int statements() const { return parser.exprList->getLength(); }
  // Declared before parser, so it exists when its address is handed over and is destroyed only
  // after the parser.
  Vars vars;
  SoCalcParser parser;
  bool ok;
};

TEST(CalcLanguage, AcceptsAndRejectsTexts) {
  struct Case {
    const char *text;
    bool ok;
    int statements;  // in the list afterwards
  } cases[] = {
      {"oa = fmod(a*b*2*M_PI + c, 2*M_PI)", true, 1},
      {"oa = 0.5 + 0.5 * sin(a*b*2*M_PI + c)", true, 1},
      {"ta = a; oa = ta * 2;", true, 2},
      {"oa = a ; ; ob = b", true, 2},
      {"oA[1] = a; ob = vec3f(a, b, c)[1]", true, 2},
      {"oa = a foo", true, 1},  // an unknown name at the very end is skipped
      {"", false, 0},
      {"   ", false, 0},
      {"; oa = a", false, 0},
      {"a = 1", false, 0},
      {"oa = a = b", false, 0},
      {"oa = a + + b", false, 0},
      {"ta = a, oa = b", false, 0},
      {"oa = 1.2.3", false, 0},
      {"oa = 1e5e2", false, 0},
      {"oa = 1e2.5", false, 0},
      {"oa = sin a", false, 0},
      {"oa = sin()", false, 0},
      {"oa = foo+1", false, 0},
      {"oa = (a", false, 0},
      {"oa = a)", false, 0},
      {"oa = a ? b", false, 0},
      {"oa = a ? b : c : d", false, 0},
      {"oa = a; ob = (", false, 1},  // the first statement was completed
      {"oa = a[0]", false, 1},       // type errors keep every statement
      {"oA = a", false, 1},
      {"oa = A * B", false, 1},
      {"oA = 2 / A", false, 1},
      {"oa = A", false, 1},
      {"oa = sin(A)", false, 1},
      {"oa = atan2(a)", false, 1},
      {"oA[b] = A", false, 1},
      {"oa = A ? b : c", false, 1},
      {"oa = a ? A : b", false, 1},
  };
  for (const Case &c : cases) {
    // A fresh Program per text is needed for the count, because further parses on one parser would
    // append to the same list.
    Program p(c.text);
    EXPECT_EQ(p.ok, c.ok) << c.text;
    EXPECT_EQ(p.statements(), c.statements) << c.text;
  }
}

TEST(CalcLanguage, ValuesOfExpressions) {
  struct Case {
    const char *text;
    float a, b, c;
    // % works on whole parts: 7.9 % 2.5 is 7 % 2 = 1, where fmod would give 0.4, and -7.5 % 2 is
    // -7 % 2 = -1. A vector index is cut toward zero too, so [1.9] picks component 1 and [-0.5]
    // component 0. For a < b < c with 3, 2, 0.5 the left grouping gives 0 < 0.5, hence 1; grouping
    // from the right would give 3 < 0, hence 0.
    float expected;
  } cases[] = {
      {"oa = 1 - -2", 0, 0, 0, 3},
      {"oa = -a * b", 2, 3, 0, -6},
      {"oa = a ? b : c ? 5 : 6", 0, 1, 0, 6},  // a ? b : (c ? 5 : 6)
      {"oa = !a && b || c", 0, 1, 0, 1},
      {"oa = a < b < c", 3, 2, 0.5f, 1},  // (a < b) < c
      {"oa = 7.9 % 2.5", 0, 0, 0, 1},
      {"oa = -7.5 % 2", 0, 0, 0, -1},
      {"oa = 1.5e-3 * 1000", 0, 0, 0, 1.5f},
      {"oa = .5", 0, 0, 0, 0.5f},
      {"oa = . + 1", 0, 0, 0, 1},
      {"oa = 2e", 0, 0, 0, 2},
      {"oa = 2 + 3 * 4 - 6 / 2", 0, 0, 0, 11},
      {"oa = (2 + 3) * 4", 0, 0, 0, 20},
      {"oa = pow(2, 10) + atan2(0, 1) + fabs(-1)", 0, 0, 0, 1025},
      {"oa = dot(vec3f(1, 2, 3), vec3f(4, 5, 6))", 0, 0, 0, 32},
      {"oa = length(normalize(vec3f(3, 0, 4)))", 0, 0, 0, 1},
      {"oa = cross(vec3f(1, 0, 0), vec3f(0, 1, 0))[2]", 0, 0, 0, 1},
      {"oa = vec3f(1, 2, 3)[1.9]", 0, 0, 0, 2},
      {"oa = vec3f(1, 2, 3)[-0.5]", 0, 0, 0, 1},
      {"oa = vec3f(1, 2, 3)[3]", 0, 0, 0, 0},  // outside 0..2: 0
      {"oa = vec3f(1, 2, 3)[1e30]", 0, 0, 0, 0},
      {"oa = a > 0 && 1/a > 2", 0, 0, 0, 0},
      {"oa = MINFLOAT", 0, 0, 0, 1.40129846e-45f},
      {"oa = MAXFLOAT", 0, 0, 0, 3.40282347e+38f},
      {"oa = M_PI", 0, 0, 0, 3.14159274f},
      {"tA = vec3f(1, 2, 3); tA[0] = 7; oa = tA[0] + tA[1]", 0, 0, 0, 9},
  };
  for (const Case &c : cases) {
    Program p(c.text);
    ASSERT_TRUE(p.ok) << c.text;
    EXPECT_FLOAT_EQ(p.run(c.a, c.b, c.c), c.expected) << c.text;
  }
}

TEST(CalcLanguage, ModuloByZeroAndHugeValuesStaySafe) {
  Program p("oa = a % b");
  ASSERT_TRUE(p.ok);
  // The divisor 0.5 has the whole part 0, so this counts as a modulo by zero just like the literal
  // 0 on the next line.
  EXPECT_TRUE(std::isnan(p.run(5, 0.5f)));
  EXPECT_TRUE(std::isnan(p.run(1e30f, 0)));
  // 1e30 does not fit a 64-bit integer, so the expected value comes from fmod on doubles and not
  // from an integer remainder.
  EXPECT_FLOAT_EQ(p.run(1e30f, 7), static_cast<float>(std::fmod(static_cast<double>(1e30f), 7.0)));
  Program q("oa = a % b");
  EXPECT_TRUE(std::isnan(q.run(std::nanf(""), 3)));
}

TEST(CalcLanguage, IndexedAssignmentOutOfRangeLeavesTheVector) {
  Program p("tA = vec3f(1, 2, 3); oA[3] = b; oa = tA[0]");
  ASSERT_TRUE(p.ok);
  p.vars.v[9].setValue(4, 5, 6);  // oA
  p.run(0, 8);
  EXPECT_EQ(p.vars.v[9], SbVec3f(4, 5, 6));
  // One index lies far beyond the int range and one is negative. Nothing is compared afterwards:
  // the point is that the parser accepts both and that the evaluation returns.
  Program q("oA[1e20] = b; oA[-1] = b");
  ASSERT_TRUE(q.ok);
  q.run(0, 8);
}

TEST(CalcLanguage, UnknownAndLongNames) {
  const std::string longName(150, 'x');
  Program p(("oa = " + longName + " 1").c_str());  // the blank becomes a token
  EXPECT_FALSE(p.ok);
  // Now the unknown name ends the text, where it is skipped as in "oa = a foo" above, so the same
  // 150 characters no longer spoil the parse.
  Program q(("oa = 1 " + longName).c_str());
  EXPECT_TRUE(q.ok);
}

TEST(CalcLanguage, TwoParsesAppendToTheSameList) {
  Vars vars;
  SoCalcParser parser(lookupF, lookupV, &vars);
  EXPECT_TRUE(parser.parse("oa = a"));
  // The second parse keeps the statement of the first, so the single eval below has to set both oa
  // and ob.
  EXPECT_TRUE(parser.parse("ob = b"));
  ASSERT_EQ(parser.exprList->getLength(), 2);
  vars.f[0] = 3;
  vars.f[1] = 4;
  parser.exprList->eval();
  EXPECT_EQ(vars.f[8], 3);
  EXPECT_EQ(vars.f[9], 4);
}

TEST(CalcLanguage, DeepNestingFailsWithoutCrashing) {
  // The openers cover parentheses, unary operators, a right operand, call arguments and the last
  // branch of a conditional. "!", "-" and "a?b:" need no closing part, so for them the text is
  // complete and only its depth can make it fail.
  for (const char *open : {"(", "-(", "!", "-", "a+(", "vec3f(1,2,", "a?b:"}) {
    std::string text = "oa = ";
    for (int i = 0; i < 100000; i++) text += open;
    text += "a";
    Program p(text.c_str());
    EXPECT_FALSE(p.ok) << open;
    EXPECT_EQ(p.statements(), 0) << open;
  }
  // Nesting within the stack's bounds works, and deletes cleanly.
  std::string text = "oa = ";
  for (int i = 0; i < 3000; i++) text += "-(";
  text += "a";
  for (int i = 0; i < 3000; i++) text += ")";
  Program p(text.c_str());
  ASSERT_TRUE(p.ok);
  // 3000 negations are an even number, so they cancel and the input 2 comes back as 2.
  EXPECT_EQ(p.run(2), 2);
}

TEST(CalcLanguage, NumbersIgnoreTheLocale) {
  const char *old = setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because the next setlocale call may overwrite the buffer that old points
  // to.
  const std::string saved = old != nullptr ? old : "C";
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  // This locale writes the decimal point as a comma. A conversion that followed it would stop at
  // the dot, read 1 and give 2 where 3 is expected.
  Program p("oa = 1.5 * 2");
  // Restored before the assertion, since a failing ASSERT leaves the function at once and would
  // leave the German locale set for later tests.
  setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.run(), 3.0f);
}

TEST(CalcTree, TypeChecksAndInternalErrors) {
  Vars vars;
  // The hooks, the data pointer and the error flag are static and shared by all expression nodes.
  // No parser is involved in this test, so they are set by hand before the first node is built.
  SoCalcExpr::lookupFloatField = lookupF;
  SoCalcExpr::lookupVec3fField = lookupV;
  SoCalcExpr::data = &vars;
  SoCalcExpr::error = 0;
  SoCalcExpr *c = new SoCalcConst(2);
  EXPECT_EQ(c->getVec3f(), SbVec3f(0, 0, 0));  // a float node has no vector
  EXPECT_EQ(SoCalcExpr::error, 1);
  // Cleared between the checks so that the next 1 can come only from setFloat and not from the
  // getVec3f call above.
  SoCalcExpr::error = 0;
  EXPECT_EQ(c->setFloat(3), 0.0f);
  EXPECT_EQ(SoCalcExpr::error, 1);
  SoCalcExpr::error = 0;

  // Not of a vector asks it for a float, which it does not have: 0.
  SoCalcNot *n = new SoCalcNot(new SoCalcVar("A", SoCalcExpr::VEC3F));
  EXPECT_EQ(n->getFloat(), 1.0f);
  delete n;
  delete c;

  // The default hooks give storage to nodes built outside a parse.
  SoCalcExpr::lookupFloatField = SoCalcExpr::defaultLookupFloat;
  SoCalcExpr::lookupVec3fField = SoCalcExpr::defaultLookupVec3f;
  SoCalcVar *v = new SoCalcVar("tb", SoCalcExpr::FLOAT);
  v->setFloat(4);
  EXPECT_EQ(v->getFloat(), 4.0f);
  delete v;
  EXPECT_EQ(SoCalcExpr::defaultLookupFloat(nullptr, "zz"), nullptr);
}

// ---------------------------------------------------------------------------
// The engine
// ---------------------------------------------------------------------------

TEST_F(CalculatorTest, RunsItsStatementsOncePerIndex) {
  SoCalculator *calc = new SoCalculator;
  const float as[] = {1, 2, 3};
  // a has three values and b has one, so three runs are made and b's 10 is repeated: 1*10+1 = 11,
  // then 21, then 31. For oB the last index gives (3, 10, 0) * 2 = (6, 20, 0).
  calc->a.setValues(0, 3, as);
  calc->b.setValue(10);
  calc->expression.setValue("oa = a*b + 1; oB = vec3f(a, b, 0) * 2");
  holder->mf.connectFrom(&calc->oa);
  holder->mv3.connectFrom(&calc->oB);
  holder->mf2.connectFrom(&calc->ob);  // assigned by nobody: zeros
  ASSERT_EQ(holder->mf.getNum(), 3);
  EXPECT_EQ(holder->mf[0], 11.0f);
  EXPECT_EQ(holder->mf[1], 21.0f);
  EXPECT_EQ(holder->mf[2], 31.0f);
  ASSERT_EQ(holder->mv3.getNum(), 3);
  EXPECT_EQ(holder->mv3[0], SbVec3f(2, 20, 0));
  EXPECT_EQ(holder->mv3[2], SbVec3f(6, 20, 0));
  ASSERT_EQ(holder->mf2.getNum(), 3);
  EXPECT_EQ(holder->mf2[1], 0.0f);

  // The count is the longest input; an empty input gives its default 0.
  const SbVec3f hs[] = {SbVec3f(1, 1, 1), SbVec3f(1, 1, 1), SbVec3f(1, 1, 1), SbVec3f(1, 1, 1), SbVec3f(1, 1, 1)};
  // No statement reads H, yet its five values raise the number of runs to five.
  calc->H.setValues(0, 5, hs);
  calc->b.setNum(0);
  ASSERT_EQ(holder->mf.getNum(), 5);
  EXPECT_EQ(holder->mf[4], 1.0f);  // a's last value 3 times b's default 0, plus 1
}

TEST_F(CalculatorTest, TemporariesCarryOverIndicesAndEvaluations) {
  SoCalculator *calc = new SoCalculator;
  const float as[] = {0, 0, 0};
  calc->a.setValues(0, 3, as);
  calc->expression.setValue("ta = ta + 1; oa = ta");
  holder->mf.connectFrom(&calc->oa);
  ASSERT_EQ(holder->mf.getNum(), 3);
  // Reading the field evaluates once and the next reads reuse that result; otherwise ta would have
  // climbed further before mf[2] is checked.
  EXPECT_EQ(holder->mf[0], 1.0f);
  EXPECT_EQ(holder->mf[2], 3.0f);
  calc->a.setValues(0, 3, as);  // any change: evaluate again
  // ta was left at 3 and is not cleared, so the second evaluation gives 4, 5, 6. The values of a
  // are the same as before, but setting them still counts as a change.
  EXPECT_EQ(holder->mf[0], 4.0f);
  EXPECT_EQ(holder->mf[2], 6.0f);
}

TEST_F(CalculatorTest, SeveralStringsRunInOrder) {
  SoCalculator *calc = new SoCalculator;
  calc->a.setValue(3);
  const char *texts[] = {"ta = a * 2", "oa = ta + 1"};
  calc->expression.setValues(0, 2, texts);
  holder->mf.connectFrom(&calc->oa);
  // The temporary set by the first string is visible to the second: 3 * 2 = 6, plus 1 is 7.
  EXPECT_EQ(holder->mf[0], 7.0f);
}

TEST_F(CalculatorTest, ABadTextBecomesOneEmptyStringAndZeros) {
  // The first text breaks the syntax, the second parses but assigns a vector to a float; both must
  // end the same way.
  for (const char *bad : {"oa = a +", "oa = A"}) {
    SoCalculator *calc = new SoCalculator;
    calc->ref();
    EngineHolder *h = new EngineHolder;
    h->ref();
    calc->a.setValue(5);
    calc->expression.setValue("oa = a");
    h->mf.connectFrom(&calc->oa);
    EXPECT_EQ(h->mf[0], 5.0f);

    // Set up before the bad text goes in, so that an error posted during evaluation would be
    // collected. None is expected: the failure shows only in the emptied expression and the zeros.
    PostedErrors errors;
    calc->expression.setValue(bad);
    ASSERT_EQ(h->mf.getNum(), 1);
    EXPECT_EQ(h->mf[0], 0.0f) << bad;
    ASSERT_EQ(calc->expression.getNum(), 1);
    EXPECT_STREQ(calc->expression[0].getString(), "") << bad;
    EXPECT_TRUE(errors.texts.empty());
    // Later evaluations still give zeros.
    calc->a.setValue(6);
    // The earlier valid "oa = a" does not come back either, or the result would be 6.
    EXPECT_EQ(h->mf[0], 0.0f);
    h->unref();
    calc->unref();
  }
}

TEST_F(CalculatorTest, DeeplyNestedTextFailsLikeAnyBadText) {
  SoCalculator *calc = new SoCalculator;
  std::string text = "oa = ";
  // The parentheses balance, unlike in the language test, so depth alone makes this text bad. With
  // a at 1, a successful evaluation would show as 1 and not 0.
  text += std::string(100000, '(');
  text += "a";
  text += std::string(100000, ')');
  calc->a.setValue(1);
  calc->expression.setValue(text.c_str());
  holder->mf.connectFrom(&calc->oa);
  EXPECT_EQ(holder->mf[0], 0.0f);
  EXPECT_STREQ(calc->expression[0].getString(), "");
}

TEST_F(CalculatorTest, EmptyInputsAndNoExpression) {
  SoCalculator *calc = new SoCalculator;
  holder->mf.connectFrom(&calc->oa);
  EXPECT_EQ(holder->mf.getNum(), 1);  // every input holds one 0
  EXPECT_EQ(holder->mf[0], 0.0f);
  SoField *fields[] = {&calc->a, &calc->b, &calc->c, &calc->d, &calc->e, &calc->f, &calc->g, &calc->h,
                       &calc->A, &calc->B, &calc->C, &calc->D, &calc->E, &calc->F, &calc->G, &calc->H};
  // The list mixes float and vector fields, so it holds SoField pointers; the cast down is valid
  // because all sixteen inputs are multiple-value fields.
  for (SoField *f : fields) static_cast<SoMField *>(f)->setNum(0);
  // With every input empty the longest one has length 0, so no run is made and the output field is
  // emptied instead of keeping its old 0.
  EXPECT_EQ(holder->mf.getNum(), 0);
}

TEST_F(CalculatorTest, ReadFromAFile) {
  SoNode *n = readNode(
      "#VRML V1.0 ascii\n"
      "EngineHolder { mf = Calculator { a [ 1, 2 ] expression \"oa = a * a\" } . oa }");
  ASSERT_NE(n, nullptr);
  EngineHolder *h = static_cast<EngineHolder *>(n);
  ASSERT_EQ(h->mf.getNum(), 2);
  EXPECT_EQ(h->mf[1], 4.0f);
  n->unref();
}

}  // namespace
