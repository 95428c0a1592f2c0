/*
 * Answers whether an event is a given key going down or up, and turns a key into the character it
 * types. Both tests share isKeyEvent(), differing just in the state they pass. initClass() must
 * run first, since the tests compare against the type id it sets.
 */
#include "SoKeyboardEvent.h"

SoType SoKeyboardEvent::classTypeId;

void SoKeyboardEvent::initClass() {
  classTypeId = SoType::createType(SoButtonEvent::getClassTypeId(), "KeyboardEvent");
}

SbBool SoKeyboardEvent::isKeyEvent(const SoEvent *e, Key whichKey, State state) {
  // The type test has to come before the cast, which checks nothing itself.
  if (e == nullptr || !e->isOfType(classTypeId)) return FALSE;
  const auto *ke = static_cast<const SoKeyboardEvent *>(e);
  if (ke->getState() != state) return FALSE;
  // ANY is a wildcard only in whichKey; an event whose own key is ANY matches no named key.
  return whichKey == ANY || whichKey == ke->getKey();
}

SbBool SoKeyboardEvent::isKeyPressEvent(const SoEvent *e, Key whichKey) { return isKeyEvent(e, whichKey, DOWN); }

SbBool SoKeyboardEvent::isKeyReleaseEvent(const SoEvent *e, Key whichKey) { return isKeyEvent(e, whichKey, UP); }

namespace {
// Punctuation keys: the keysym, the character without and with shift.
struct PunctuationKey {
  SoKeyboardEvent::Key key;
  char plain;
  char shifted;
};

const PunctuationKey punctuation[] = {
    {SoKeyboardEvent::SPACE, ' ', ' '},        {SoKeyboardEvent::APOSTROPHE, '\'', '"'},
    {SoKeyboardEvent::COMMA, ',', '<'},        {SoKeyboardEvent::MINUS, '-', '_'},
    {SoKeyboardEvent::PERIOD, '.', '>'},       {SoKeyboardEvent::SLASH, '/', '?'},
    {SoKeyboardEvent::SEMICOLON, ';', ':'},    {SoKeyboardEvent::EQUAL, '=', '+'},
    {SoKeyboardEvent::BRACKETLEFT, '[', '{'},  {SoKeyboardEvent::BACKSLASH, '\\', '|'},
    {SoKeyboardEvent::BRACKETRIGHT, ']', '}'}, {SoKeyboardEvent::GRAVE, '`', '~'},
};

// Shifted digits 0 to 9.
const char shiftedDigits[] = ")!@#$%^&*(";
}  // namespace

char SoKeyboardEvent::getPrintableCharacter() const {
  const bool shift = wasShiftDown();
  if (key >= A && key <= Z) {
    // Works because A to Z are consecutive: B gives 'a' + 1 = 'b', or 'B' with shift.
    char c = static_cast<char>('a' + (key - A));
    return shift ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (key >= NUMBER_0 && key <= NUMBER_9) {
    int digit = static_cast<int>(key - NUMBER_0);
    // The digit indexes the string, so NUMBER_2 with shift gives '@'.
    return shift ? shiftedDigits[digit] : static_cast<char>('0' + digit);
  }
  for (const PunctuationKey &p : punctuation)
    if (p.key == key) return shift ? p.shifted : p.plain;
  // Keypad keys end here too: PAD_5 lies outside the ranges above and gives 0.
  return 0;
}
