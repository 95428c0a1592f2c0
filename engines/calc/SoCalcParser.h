#ifndef GLIMMORA_SOCALCPARSER_H
#define GLIMMORA_SOCALCPARSER_H

// The calculator's expression language: statements "name = expression" or
// "name[index] = expression" separated by ";", assigning to outputs
// (oa..od, oA..oD) or temporaries (ta..th, tA..tH) from inputs (a..h,
// A..H), numbers, named constants, 25 functions and the operators
// ?: || && == != < > <= >= + - * / % unary - ! [] and calls, loosest
// first. A parse stops at the first syntax error; it never reports
// anything outside its result.

#include "SoCalcExpr.h"

// The codes of the tokens the lexer hands to the parser; other tokens are
// their one character.
enum SoCalcToken {
  SO_CALC_END = 0,
  SO_CALC_LEXERR = 257,
  SO_CALC_CONST = 258,
  SO_CALC_FUNC = 259,
  SO_CALC_INPUT = 260,
  SO_CALC_OUTPUT = 261,
  SO_CALC_TEMP = 262,
  SO_CALC_OR = 263,
  SO_CALC_AND = 264,
  SO_CALC_GEQ = 265,
  SO_CALC_LEQ = 266,
  SO_CALC_EQ = 267,
  SO_CALC_NEQ = 268
};

// The parser stops with "yacc stack overflow" when a text needs more than
// this many entries on its stacks (deep nesting), so that no tree gets
// deeper than the stacks.
const int SO_CALC_MAX_STACK = 10000;

class SoCalcParser {
 public:
  SoCalcParser(SoCalcExpr::LookupFloatFunc *lookupFloat, SoCalcExpr::LookupVec3fFunc *lookupVec3f, void *data);
  ~SoCalcParser();

  // Parses the text, appending its statements to exprList. TRUE when the
  // whole text was accepted without type errors. After a failure the list
  // holds the statements completed before the parse stopped.
  SbBool parse(const char *text);

  SoCalcExpr::LookupFloatFunc *lookupFloat;
  SoCalcExpr::LookupVec3fFunc *lookupVec3f;
  void *data;
  SoCalcExprList *exprList;
};

// Parses text into list: 0 when the whole text was accepted, 1 when the
// parse stopped at an error.
int SoCalcParse(SoCalcExprList *list, const char *text);

// The next token at the read position of the parse under way; a token that
// carries a node leaves it in *value.
int SoCalc_yylex(SoCalcExpr **value);

// Receives the parser's messages and drops them.
void SoCalc_yyerror(const char *message);

#endif
