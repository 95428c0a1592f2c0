/*
 * Turns calculator text into SoCalcExpr trees, one per assignment statement, and appends them to
 * an SoCalcExprList. SoCalcParser::parse installs the storage hooks and clears the error flag,
 * then SoCalcParse builds the function table if needed and points the lexer at the text. The
 * Parser pulls tokens one at a time through SoCalc_yylex; tokens for constants, functions and
 * variables arrive with a ready-made node, which the Parser then owns. Nodes wait on the operand
 * stack until an operator, bracket or statement takes them. The read position, the function table
 * and the hooks are shared statics, so one parse must finish before the next begins. Syntax errors
 * come back as a return code, type errors only through SoCalcExpr::error.
 */
#include "SoCalcParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

struct NamedConstant {
  const char *name;
  uint32_t bits;  // the single-precision value
};

// Kept as bit patterns so that each constant reaches its node exactly, with no decimal conversion;
// M_PI, for example, is the float nearest to pi, about 3.1415927.
const NamedConstant kConstants[] = {{"MAXFLOAT", 0x7F7FFFFFu}, {"MINFLOAT", 0x00000001u}, {"M_E", 0x402DF854u},
                                    {"M_LOG2E", 0x3FB8AA3Bu},  {"M_LOG10E", 0x3EDE5BD9u}, {"M_LN2", 0x3F317218u},
                                    {"M_LN10", 0x40135D8Eu},   {"M_PI", 0x40490FDBu},     {"M_SQRT2", 0x3FB504F3u},
                                    {"M_SQRT1_2", 0x3F3504F3u}};

// Copies the bytes with memcpy because reading a uint32_t through a float pointer would break the
// aliasing rules.
float floatFromBits(uint32_t bits) {
  float f;
  memcpy(&f, &bits, sizeof(f));
  return f;
}

double calcDot(const SbVec3f &a, const SbVec3f &b) { return a.dot(b); }
SbVec3f calcCross(const SbVec3f &a, const SbVec3f &b) { return a.cross(b); }
double calcLength(const SbVec3f &v) { return v.length(); }
// normalize works in place, so the const argument is copied first and the copy is returned.
SbVec3f calcNormalize(const SbVec3f &v) {
  SbVec3f n(v);
  n.normalize();
  return n;
}
// drand48 gives values from 0 up to but not including 1, so rand(5) lies in [0, 5). The generator
// state is global to the process and advances with each call.
double calcRand(double scale) { return scale * drand48(); }
SbVec3f calcVec3f(double x, double y, double z) {
  return SbVec3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// Wrappers pick the double overloads of the math functions.
double calcAcos(double x) { return acos(x); }
double calcAsin(double x) { return asin(x); }
double calcAtan(double x) { return atan(x); }
double calcAtan2(double y, double x) { return atan2(y, x); }
double calcCeil(double x) { return ceil(x); }
double calcCos(double x) { return cos(x); }
double calcCosh(double x) { return cosh(x); }
double calcExp(double x) { return exp(x); }
double calcFabs(double x) { return fabs(x); }
double calcFloor(double x) { return floor(x); }
// The result takes the sign of x: fmod(-5, 3) is -2, not 1.
double calcFmod(double x, double y) { return fmod(x, y); }
double calcLog(double x) { return log(x); }
double calcLog10(double x) { return log10(x); }
double calcPow(double x, double y) { return pow(x, y); }
double calcSin(double x) { return sin(x); }
double calcSinh(double x) { return sinh(x); }
double calcSqrt(double x) { return sqrt(x); }
double calcTan(double x) { return tan(x); }
double calcTanh(double x) { return tanh(x); }

// The function table: built on the first parse, kept for the process.
const int kNumFunctions = 25;
// Prototypes without arguments. lexName searches them by name and hands out copies, so the entries
// themselves never become part of a tree.
SoCalcFunc *functions[kNumFunctions];
bool functionsBuilt = false;

// Must run before the lexer meets a name, since lexName calls getName on every entry. Keep
// kNumFunctions equal to the number of initialisers: with too large a count the remaining entries
// would be null pointers that lexName dereferences.
void initCalcFunctions() {
  if (functionsBuilt) return;
  SoCalcFunc *const table[kNumFunctions] = {new SoCalcFunc_d("acos", calcAcos),
                                            new SoCalcFunc_d("asin", calcAsin),
                                            new SoCalcFunc_d("atan", calcAtan),
                                            new SoCalcFunc_dd("atan2", calcAtan2),
                                            new SoCalcFunc_d("ceil", calcCeil),
                                            new SoCalcFunc_d("cos", calcCos),
                                            new SoCalcFunc_d("cosh", calcCosh),
                                            new SoCalcFuncv_vv("cross", calcCross),
                                            new SoCalcFunc_vv("dot", calcDot),
                                            new SoCalcFunc_d("exp", calcExp),
                                            new SoCalcFunc_d("fabs", calcFabs),
                                            new SoCalcFunc_d("floor", calcFloor),
                                            new SoCalcFunc_dd("fmod", calcFmod),
                                            new SoCalcFunc_v("length", calcLength),
                                            new SoCalcFunc_d("log", calcLog),
                                            new SoCalcFunc_d("log10", calcLog10),
                                            new SoCalcFuncv_v("normalize", calcNormalize),
                                            new SoCalcFunc_dd("pow", calcPow),
                                            new SoCalcFunc_d("rand", calcRand),
                                            new SoCalcFunc_d("sin", calcSin),
                                            new SoCalcFunc_d("sinh", calcSinh),
                                            new SoCalcFunc_d("sqrt", calcSqrt),
                                            new SoCalcFunc_d("tan", calcTan),
                                            new SoCalcFunc_d("tanh", calcTanh),
                                            new SoCalcFuncv_ddd("vec3f", calcVec3f)};
  for (int i = 0; i < kNumFunctions; i++) functions[i] = table[i];
  functionsBuilt = true;
}

// The kind of a variable name (a token code), and its value type.
int variableKind(const char *name, SoCalcExpr::Type &type) {
  // One letter is an input: a to h are floats, A to H vectors. Two letters are an output (o) or a
  // temporary (t), where the case of the second letter chooses the type. When 0 is returned, type
  // is left unset.
  const size_t n = strlen(name);
  char c;
  if (n == 1) {
    c = name[0];
    // The comma operator first stores the value type and then yields the token code as the return
    // value.
    if (c >= 'a' && c <= 'h') return type = SoCalcExpr::FLOAT, SO_CALC_INPUT;
    if (c >= 'A' && c <= 'H') return type = SoCalcExpr::VEC3F, SO_CALC_INPUT;
    return 0;
  }
  if (n != 2) return 0;
  c = name[1];
  int kind;
  char lastLower;
  if (name[0] == 'o') {
    kind = SO_CALC_OUTPUT;
    lastLower = 'd';
  } else if (name[0] == 't') {
    kind = SO_CALC_TEMP;
    lastLower = 'h';
  } else {
    return 0;
  }
  if (c >= 'a' && c <= lastLower) return type = SoCalcExpr::FLOAT, kind;
  // Shifts the limit to upper case: 'd' becomes 'D', so oA to oD are vector outputs, and 'h'
  // becomes 'H', so tA to tH are vector temporaries.
  if (c >= 'A' && c <= lastLower - 'a' + 'A') return type = SoCalcExpr::VEC3F, kind;
  return 0;
}

// ---------------------------------------------------------------------------
// Lexer
// ---------------------------------------------------------------------------

// The parse under way (the parser is not reentrant).
const char *readPos = "";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Numbers are read the same whatever the locale.
locale_t cLocale() {
  // Created on the first number and reused afterwards. Under a locale with a decimal comma, plain
  // strtod would stop at the dot and read 1.5 as 1.
  static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

const size_t kKeep = 100;  // characters kept of a number or a name

// Scans the whole run of digits, dots and exponents before judging it, so a malformed number is
// consumed in one piece.
int lexNumber(SoCalcExpr **value) {
  char buf[kKeep + 1];
  size_t len = 0;
  bool dot = false, exponent = false, bad = false;
  auto keep = [&](char c) {
    // Characters past the limit are still consumed but not stored; the extra byte in buf is for
    // the terminator.
    if (len < kKeep) buf[len++] = c;
  };
  for (;;) {
    const char c = *readPos;
    if (isDigit(c)) {
      keep(c);
      readPos++;
    } else if (c == '.') {
      // A second dot, or a dot after the exponent, spoils the number: 1.2.3 and 1e2.5 are both
      // rejected.
      if (dot || exponent) bad = true;
      dot = true;
      keep(c);
      readPos++;
    } else if (c == 'e' || c == 'E') {
      if (exponent) bad = true;
      exponent = true;
      keep(c);
      readPos++;
      // A minus sign directly after the e belongs to the number, so 2e-3 is one token and not a
      // subtraction.
      if (*readPos == '-') {
        keep('-');
        readPos++;
      }
    } else {
      break;
    }
  }
  // No grammar rule accepts this token, so the parse ends in a syntax error. No node has been
  // built yet, so there is nothing to free.
  if (bad) return SO_CALC_LEXERR;
  buf[len] = '\0';
  // The longest prefix that is a number ("2e" is 2, "." is 0).
  const double d = strtod_l(buf, nullptr, cLocale());
  *value = new SoCalcConst(static_cast<float>(d));
  return SO_CALC_CONST;
}

// A name's token, or 0 when the name is unknown.
int lexName(SoCalcExpr **value) {
  char buf[kKeep + 1];
  size_t len = 0;
  while (isLetter(*readPos) || isDigit(*readPos) || *readPos == '_') {
    if (len < kKeep) buf[len++] = *readPos;
    readPos++;
  }
  buf[len] = '\0';
  // Names are matched case-sensitively, first against the constants, then the functions, then the
  // variables.
  for (const NamedConstant &c : kConstants) {
    if (strcmp(buf, c.name) == 0) {
      *value = new SoCalcConst(floatFromBits(c.bits));
      return SO_CALC_CONST;
    }
  }
  // Each use of a function gets its own copy, because the node will hold the arguments of that one
  // call.
  for (SoCalcFunc *f : functions) {
    if (strcmp(buf, f->getName()) == 0) {
      *value = f->dup();
      return SO_CALC_FUNC;
    }
  }
  SoCalcExpr::Type type;
  const int kind = variableKind(buf, type);
  // Building the variable looks up its storage, so the hooks in SoCalcExpr must be installed
  // before lexing starts. type is read only when the name was recognised.
  if (kind != 0) *value = new SoCalcVar(buf, type);
  return kind;
}

}  // namespace

int SoCalc_yylex(SoCalcExpr **value) {
  *value = nullptr;
  while (isBlank(*readPos)) readPos++;
  const char c = *readPos;
  // readPos stays on the terminator, so further calls keep returning the end token.
  if (c == '\0') return SO_CALC_END;
  if (isDigit(c) || c == '.') return lexNumber(value);
  if (isLetter(c)) {
    const int kind = lexName(value);
    if (kind != 0) return kind;
    // An unknown name makes no token: the next character is the next token.
  }
  static const struct {
    const char *text;
    int code;
  } pairs[] = {{"==", SO_CALC_EQ},  {"!=", SO_CALC_NEQ}, {">=", SO_CALC_GEQ},
               {"<=", SO_CALC_LEQ}, {"&&", SO_CALC_AND}, {"||", SO_CALC_OR}};
  // Two-character operators are tried before single characters; otherwise <= would come out as '<'
  // followed by '='. The second character is read only when the first matched, so the test never
  // looks past the terminator.
  for (const auto &p : pairs) {
    if (readPos[0] == p.text[0] && readPos[1] == p.text[1]) {
      readPos += 2;
      return p.code;
    }
  }
  const char one = *readPos;
  if (one == '\0') return SO_CALC_END;
  readPos++;
  // A single character is its own token code, which is why the parser can compare tokens with '('
  // or '+'. The cast keeps codes of characters above 127 from becoming negative.
  return static_cast<unsigned char>(one);
}

// The message is dropped; callers learn of a syntax error only from the return value of
// SoCalcParse.
void SoCalc_yyerror(const char *) {}

// ---------------------------------------------------------------------------
// Parser
// ---------------------------------------------------------------------------

namespace {

// An operator-precedence parser with explicit stacks: operands (built
// nodes) and operators (pending operators and open brackets). Nesting
// depth is bounded by the stacks, never by the C++ stack.
class Parser {
 public:
  explicit Parser(SoCalcExprList *l) : list(l) {}
  ~Parser() { clear(); }

  // 0 when the whole text was accepted, 1 at an error.
  int parseStatements();

 private:
  // UNARY and BINARY entries are reduced by precedence. The other kinds act as barriers that stop
  // such a reduction until their closing token arrives.
  enum OpKind { UNARY, BINARY, PAREN, INDEX, CALL, QUESTION, COLON };
  struct Op {
    OpKind kind;
    int token;
    // Used only for UNARY (8) and BINARY (2 to 7); other kinds leave it 0, and reduceOperators
    // stops on their kind before comparing it.
    int prec;
    SoCalcFunc *func;  // CALL
    int argc;          // CALL: arguments completed
  };

  // Thrown by fail to unwind from any depth to parseStatements, which frees what is on the stacks.
  struct Failure {};

  // The lexer overwrites tokenValue, so a node it holds must be moved to a stack, and the pointer
  // cleared, before this is called again.
  int next() { return SoCalc_yylex(&tokenValue); }
  // Drops the value of the current token (not taken by the parse).
  void dropToken() {
    delete tokenValue;
    tokenValue = nullptr;
  }
  [[noreturn]] void fail(const char *message) {
    SoCalc_yyerror(message);
    throw Failure();
  }
  // The limit covers both stacks together. It is tested before the push, so when it fails the
  // caller still owns the node it wanted to push.
  void checkDepth() {
    if (operands.size() + ops.size() >= static_cast<size_t>(SO_CALC_MAX_STACK)) fail("yacc stack overflow");
  }
  void pushOperand(SoCalcExpr *e) {
    checkDepth();
    operands.push_back(e);
  }
  void pushOp(OpKind kind, int token = 0, int prec = 0, SoCalcFunc *func = nullptr) {
    checkDepth();
    ops.push_back(Op{kind, token, prec, func, 0});
  }
  SoCalcExpr *popOperand() {
    SoCalcExpr *e = operands.back();
    operands.pop_back();
    return e;
  }
  // Parses one expression from the current token on; leaves the token that
  // ends it (one that cannot continue it) as the current token.
  SoCalcExpr *parseExpression();
  void reduceOperators(int minPrec);
  void reduceTernaries();
  void reduceTop();
  static int binaryPrec(int token);
  static SoCalcExpr *makeBinary(int token, SoCalcExpr *l, SoCalcExpr *r);
  // Deletes everything half-built.
  void clear();

  SoCalcExprList *list;
  int token = 0;
  SoCalcExpr *tokenValue = nullptr;
  std::vector<SoCalcExpr *> operands;
  std::vector<Op> ops;
};

// May run twice, from the error handler and then from the destructor, so everything is reset after
// deletion. Arguments of an unfinished call are still on the operand stack and not in the function
// node, so nothing is deleted twice. func is null for entries other than CALL.
void Parser::clear() {
  dropToken();
  for (SoCalcExpr *e : operands) delete e;
  operands.clear();
  for (const Op &op : ops) delete op.func;
  ops.clear();
}

// A higher number binds tighter, and 0 means the token is not a binary operator. '=' is absent, so
// ta = tb = 1 ends the expression at the second '=' and is refused by parseStatements.
int Parser::binaryPrec(int t) {
  switch (t) {
    case SO_CALC_OR:
      return 2;
    case SO_CALC_AND:
      return 3;
    case SO_CALC_EQ:
    case SO_CALC_NEQ:
      return 4;
    case '<':
    case '>':
    case SO_CALC_LEQ:
    case SO_CALC_GEQ:
      return 5;
    case '+':
    case '-':
      return 6;
    case '*':
    case '/':
    case '%':
      return 7;
    default:
      return 0;
  }
}

// Picks the node class and its value type. Operand types are checked in the node's constructor,
// which records a mismatch in SoCalcExpr::error; the node is built all the same and parsing goes
// on.
SoCalcExpr *Parser::makeBinary(int t, SoCalcExpr *l, SoCalcExpr *r) {
  const SoCalcExpr::Type F = SoCalcExpr::FLOAT;
  switch (t) {
    case '+':
      return new SoCalcPlus(l, r, l->type);
    case '-':
      return new SoCalcMinus(l, r, l->type);
    case '*':
      // Equal types keep their type and a mixed product is a vector: 2 * A is VEC3F, ta * tb is
      // FLOAT.
      return new SoCalcMult(l, r, l->type == r->type ? l->type : SoCalcExpr::VEC3F);
    case '/':
      // The allowed pairs are float by float and vector by float, so the result has the type of
      // the left operand.
      return new SoCalcDivide(l, r, l->type);
    case '%':
      return new SoCalcMod(l, r, F);
    case '<':
      return new SoCalcLessThan(l, r, F);
    case '>':
      return new SoCalcGreaterThan(l, r, F);
    case SO_CALC_LEQ:
      return new SoCalcLessEQ(l, r, F);
    case SO_CALC_GEQ:
      return new SoCalcGreaterEQ(l, r, F);
    case SO_CALC_EQ:
      return new SoCalcEquals(l, r, F);
    case SO_CALC_NEQ:
      return new SoCalcNotEquals(l, r, F);
    case SO_CALC_AND:
      return new SoCalcAnd(l, r, F);
    default:
      return new SoCalcOr(l, r, F);
  }
}

// Replaces the top operator and its operands with one node. At least as many entries are popped as
// pushed, so the push needs no depth check.
void Parser::reduceTop() {
  const Op op = ops.back();
  ops.pop_back();
  if (op.kind == UNARY) {
    SoCalcExpr *e = popOperand();
    operands.push_back(op.token == '-' ? static_cast<SoCalcExpr *>(new SoCalcNegate(e)) : new SoCalcNot(e));
  } else {
    // The right operand was pushed last and so comes off first; swapping these two lines would
    // turn a - b into b - a.
    SoCalcExpr *r = popOperand();
    SoCalcExpr *l = popOperand();
    operands.push_back(makeBinary(op.token, l, r));
  }
}

// Comparing with >= makes equal operators group to the left: in a - b - c the second minus reduces
// a - b first. In a + b * c the plus (6) is below the star (7) and stays pending. With 0,
// everything back to the nearest barrier is reduced.
void Parser::reduceOperators(int minPrec) {
  while (!ops.empty() && (ops.back().kind == UNARY || ops.back().kind == BINARY) && ops.back().prec >= minPrec)
    reduceTop();
}

// Collapses finished ?: entries from the innermost outwards, so a ? b : c ? d : e becomes a ? b :
// (c ? d : e). Operators of the last branch must already be reduced, or the three operands on top
// would be the wrong ones.
void Parser::reduceTernaries() {
  while (!ops.empty() && ops.back().kind == COLON) {
    ops.pop_back();
    SoCalcExpr *f = popOperand();
    SoCalcExpr *t = popOperand();
    SoCalcExpr *c = popOperand();
    operands.push_back(new SoCalcTernary(c, t, f));
  }
}

SoCalcExpr *Parser::parseExpression() {
  // On entry the operand stack already holds the assignment target and, for an indexed assignment,
  // possibly its index. The bases tell those entries from the ones this expression adds.
  const size_t opBase = ops.size();
  const size_t operandBase = operands.size();
  auto atBase = [&] { return ops.size() == opBase; };
  // True where a value must come next, false where an operator, a closing token or the end may
  // follow. This is how a minus sign is told apart as negation or subtraction.
  bool wantOperand = true;
  for (;;) {
    if (wantOperand) {
      switch (token) {
        case SO_CALC_CONST:
        case SO_CALC_INPUT:
        case SO_CALC_OUTPUT:
        case SO_CALC_TEMP:
          // The pointer is cleared only after the push succeeds; if the depth check fails,
          // tokenValue still owns the node and clear deletes it once.
          pushOperand(tokenValue);
          tokenValue = nullptr;
          wantOperand = false;
          break;
        case SO_CALC_FUNC: {
          SoCalcFunc *f = static_cast<SoCalcFunc *>(tokenValue);
          tokenValue = nullptr;
          try {
            pushOp(CALL, 0, 0, f);
          } catch (Failure &) {
            // Here tokenValue was cleared before the push, so on failure no stack knows the node
            // and it must be deleted on the spot.
            delete f;
            throw;
          }
          // The CALL entry itself serves as the open bracket. The '(' is only checked here and is
          // skipped by the next() after the switch, which then expects the first argument; an
          // empty argument list is therefore a syntax error.
          token = next();
          if (token != '(') fail("syntax error");  // a call needs its parentheses
          break;
        }
        case '(':
          pushOp(PAREN);
          break;
        case '-':
        case '!':
          // An operand is still wanted afterwards, so signs can be stacked as in --a or !-a.
          pushOp(UNARY, token, 8);
          break;
        default:
          fail("syntax error");
      }
      token = next();
      continue;
    }

    // After an operand.
    const int prec = binaryPrec(token);
    if (prec > 0) {
      // Reduces what binds at least as tightly as the new operator before pushing it, so those
      // nodes become its left operand.
      reduceOperators(prec);
      pushOp(BINARY, token, prec);
      wantOperand = true;
      token = next();
      continue;
    }
    switch (token) {
      case '[':
        // Pending operators are not reduced here, so the index applies to the operand just read:
        // -A[0] is the negative of A[0].
        pushOp(INDEX);
        wantOperand = true;
        token = next();
        continue;
      case '?':
        // The condition is everything back to the enclosing bracket or ?:.
        reduceOperators(0);
        pushOp(QUESTION);
        wantOperand = true;
        token = next();
        continue;
      case ':':
      case ')':
      case ',':
      case ']': {
        // The order matters: operators inside the last branch of a ?: are reduced first, then the
        // ?: itself, and only then can the matching open bracket be on top.
        reduceOperators(0);
        reduceTernaries();
        // The ']' of an indexed target such as tA[0] = 1 arrives here, because its '[' was taken
        // by parseStatements.
        if (atBase()) break;  // not part of this expression
        Op &top = ops.back();
        if (token == ':' && top.kind == QUESTION) {
          // The entry is reused for the second half: it turns from waiting for ':' into a ?: that
          // is complete once its last branch ends.
          top.kind = COLON;
          wantOperand = true;
        } else if (token == ')' && top.kind == PAREN) {
          // The value is already on the operand stack, so parentheses add no node.
          ops.pop_back();
        } else if ((token == ')' || token == ',') && top.kind == CALL) {
          // Counts the argument that just ended. For pow(a, b) the comma makes it 1 and the ')'
          // makes it 2, so first points at a, two entries below the top.
          top.argc++;
          if (token == ',') {
            wantOperand = true;
          } else {
            SoCalcExprList *args = new SoCalcExprList;
            const size_t first = operands.size() - static_cast<size_t>(top.argc);
            for (size_t i = first; i < operands.size(); i++) args->append(operands[i]);
            // Removes the pointers without deleting the nodes, which the argument list now holds.
            operands.resize(first);
            // top refers into the operator stack, so the function must be read before the pop
            // makes the reference invalid.
            SoCalcFunc *f = top.func;
            ops.pop_back();
            f->setArgs(args);
            operands.push_back(f);
          }
        } else if (token == ']' && top.kind == INDEX) {
          ops.pop_back();
          SoCalcExpr *index = popOperand();
          SoCalcExpr *vector = popOperand();
          operands.push_back(new SoCalcIndex(vector, index, SoCalcExpr::FLOAT));
        } else {
          fail("syntax error");
        }
        token = next();
        continue;
      }
      default:
        break;
    }
    // The end of the expression: every bracket must be closed.
    reduceOperators(0);
    reduceTernaries();
    // A leftover entry means an unclosed bracket or a '?' without its ':', as in (a + b or a ? b.
    if (!atBase() || operands.size() != operandBase + 1) fail("syntax error");
    return popOperand();
  }
}

int Parser::parseStatements() {
  try {
    token = next();
    for (;;) {
      // Only outputs and temporaries can be assigned, and at least one statement is required:
      // empty text or a leading ';' fails here.
      if (token != SO_CALC_OUTPUT && token != SO_CALC_TEMP) fail("syntax error");
      // The target waits on the operand stack while the right side is parsed, so that an error
      // there frees it through clear.
      pushOperand(tokenValue);  // the target
      tokenValue = nullptr;
      token = next();
      SoCalcExpr *statement;
      if (token == '=') {
        token = next();
        SoCalcExpr *value = parseExpression();
        SoCalcExpr *target = popOperand();
        statement = new SoCalcAssign(target, value, target->type);
      } else if (token == '[') {
        token = next();
        // No depth check is needed, since the expression has just given up the slot that this push
        // takes.
        operands.push_back(parseExpression());
        if (token != ']') fail("syntax error");
        token = next();
        if (token != '=') fail("syntax error");
        token = next();
        SoCalcExpr *value = parseExpression();
        SoCalcExpr *index = popOperand();
        SoCalcExpr *target = popOperand();
        statement = new SoCalcAssignIndex(target, index, value);
      } else {
        fail("syntax error");
      }
      if (token != ';' && token != SO_CALC_END) {
        // The finished statement is on neither stack, so clear could not reach it.
        delete statement;
        fail("syntax error");
      }
      // From here on the statement belongs to the list. If a later statement fails, the earlier
      // ones stay in the list although 1 is returned.
      list->append(statement);
      while (token == ';') token = next();
      // Repeated and trailing semicolons are skipped, so the text may end with or without one.
      if (token == SO_CALC_END) return 0;
    }
  } catch (Failure &) {
    clear();
    return 1;
  }
}

}  // namespace

// Returns 0 on success and 1 on a syntax error. The lexer reads text in place, so it must stay
// valid until the call returns. A null pointer counts as empty text and gives 1.
int SoCalcParse(SoCalcExprList *list, const char *text) {
  initCalcFunctions();
  readPos = text != nullptr ? text : "";
  Parser parser(list);
  return parser.parseStatements();
}

// ---------------------------------------------------------------------------
// SoCalcParser
// ---------------------------------------------------------------------------

SoCalcParser::SoCalcParser(SoCalcExpr::LookupFloatFunc *lf, SoCalcExpr::LookupVec3fFunc *lv, void *d)
    : lookupFloat(lf), lookupVec3f(lv), data(d), exprList(new SoCalcExprList) {}

// Deleting the list does not delete the expressions in it, so truncate has to come first.
SoCalcParser::~SoCalcParser() {
  exprList->truncate(0);
  delete exprList;
}

// Adds the statements to those already in exprList. The hooks are static and shared by all
// parsers, so they are set again on each call, before the lexer builds any variable. The error
// flag is cleared so that an earlier failure does not count against this text.
SbBool SoCalcParser::parse(const char *text) {
  SoCalcExpr::lookupFloatField = lookupFloat;
  SoCalcExpr::lookupVec3fField = lookupVec3f;
  SoCalcExpr::data = data;
  SoCalcExpr::error = 0;
  const int result = SoCalcParse(exprList, text);
  // Both tests are needed: ta = A is correct syntax and gives result 0, but its type mismatch sets
  // error.
  return result == 0 && SoCalcExpr::error == 0;
}
