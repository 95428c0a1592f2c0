#ifndef GLIMMORA_TESTSEAM_H
#define GLIMMORA_TESTSEAM_H

// What the tests may set in the environment of a program they start, to
// shorten a wait that a user's program keeps at its usual length.
class TestSeam {
 public:
  // The whole number of milliseconds (1 to 600000) the variable NAME holds;
  // USUAL when it is unset, empty or anything else.
  static int milliseconds(const char *name, int usual);
};

#endif
