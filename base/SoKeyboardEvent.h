#ifndef GLIMMORA_SOKEYBOARDEVENT_H
#define GLIMMORA_SOKEYBOARDEVENT_H

#include <cstdint>

#include "SoButtonEvent.h"

// A key went down or up. The key is the X keysym of the key without
// modifiers (letters are their lower-case keysyms); every keysym value is
// a valid Key, the names below are only the common ones.
class SoKeyboardEvent : public SoButtonEvent {
 public:
  enum Key : uint32_t {
    ANY = 0,  // matches every key in the press and release tests

    // Modifiers.
    LEFT_SHIFT = 0xFFE1,
    RIGHT_SHIFT = 0xFFE2,
    LEFT_CONTROL = 0xFFE3,
    RIGHT_CONTROL = 0xFFE4,
    CAPS_LOCK = 0xFFE5,
    LEFT_ALT = 0xFFE9,
    RIGHT_ALT = 0xFFEA,

    // Cursor movement.
    HOME = 0xFF50,
    LEFT_ARROW = 0xFF51,
    UP_ARROW = 0xFF52,
    RIGHT_ARROW = 0xFF53,
    DOWN_ARROW = 0xFF54,
    PAGE_UP = 0xFF55,
    PAGE_DOWN = 0xFF56,
    END = 0xFF57,

    // Editing and control keys.
    BACKSPACE = 0xFF08,
    TAB = 0xFF09,
    RETURN = 0xFF0D,
    PAUSE = 0xFF13,
    SCROLL_LOCK = 0xFF14,
    ESCAPE = 0xFF1B,
    PRINT = 0xFF61,
    INSERT = 0xFF63,
    NUM_LOCK = 0xFF7F,
    DELETE = 0xFFFF,

    // Keypad.
    PAD_SPACE = 0xFF80,
    PAD_TAB = 0xFF89,
    PAD_ENTER = 0xFF8D,
    PAD_F1 = 0xFF91,
    PAD_F2 = 0xFF92,
    PAD_F3 = 0xFF93,
    PAD_F4 = 0xFF94,
    PAD_MULTIPLY = 0xFFAA,
    PAD_ADD = 0xFFAB,
    PAD_SUBTRACT = 0xFFAD,
    PAD_PERIOD = 0xFFAE,
    PAD_DIVIDE = 0xFFAF,
    PAD_0 = 0xFFB0,
    PAD_1 = 0xFFB1,
    PAD_2 = 0xFFB2,
    PAD_3 = 0xFFB3,
    PAD_4 = 0xFFB4,
    PAD_5 = 0xFFB5,
    PAD_6 = 0xFFB6,
    PAD_7 = 0xFFB7,
    PAD_8 = 0xFFB8,
    PAD_9 = 0xFFB9,

    // Function keys.
    F1 = 0xFFBE,
    F2 = 0xFFBF,
    F3 = 0xFFC0,
    F4 = 0xFFC1,
    F5 = 0xFFC2,
    F6 = 0xFFC3,
    F7 = 0xFFC4,
    F8 = 0xFFC5,
    F9 = 0xFFC6,
    F10 = 0xFFC7,
    F11 = 0xFFC8,
    F12 = 0xFFC9,

    // Keys that type a character.
    SPACE = 0x20,
    APOSTROPHE = 0x27,
    COMMA = 0x2C,
    MINUS = 0x2D,
    PERIOD = 0x2E,
    SLASH = 0x2F,
    NUMBER_0 = 0x30,
    NUMBER_1 = 0x31,
    NUMBER_2 = 0x32,
    NUMBER_3 = 0x33,
    NUMBER_4 = 0x34,
    NUMBER_5 = 0x35,
    NUMBER_6 = 0x36,
    NUMBER_7 = 0x37,
    NUMBER_8 = 0x38,
    NUMBER_9 = 0x39,
    SEMICOLON = 0x3B,
    EQUAL = 0x3D,
    BRACKETLEFT = 0x5B,
    BACKSLASH = 0x5C,
    BRACKETRIGHT = 0x5D,
    GRAVE = 0x60,
    A = 0x61,
    B = 0x62,
    C = 0x63,
    D = 0x64,
    E = 0x65,
    F = 0x66,
    G = 0x67,
    H = 0x68,
    I = 0x69,
    J = 0x6A,
    K = 0x6B,
    L = 0x6C,
    M = 0x6D,
    N = 0x6E,
    O = 0x6F,
    P = 0x70,
    Q = 0x71,
    R = 0x72,
    S = 0x73,
    T = 0x74,
    U = 0x75,
    V = 0x76,
    W = 0x77,
    X = 0x78,
    Y = 0x79,
    Z = 0x7A
  };

  // Key ANY, state UNKNOWN.
  SoKeyboardEvent() : key(ANY) {}
  ~SoKeyboardEvent() override {}

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  void setKey(Key k) { key = k; }
  Key getKey() const { return key; }

  // TRUE when e is a keyboard event in state DOWN (UP) whose key is
  // whichKey, or any key for ANY. FALSE for a NULL event.
  static SbBool isKeyPressEvent(const SoEvent *e, Key whichKey);
  static SbBool isKeyReleaseEvent(const SoEvent *e, Key whichKey);

  // The character the key types on a US keyboard, taking only the shift
  // flag into account; 0 for keys that type nothing.
  char getPrintableCharacter() const;

  static void initClass();

 private:
  static SoType classTypeId;
  Key key;

  static SbBool isKeyEvent(const SoEvent *e, Key whichKey, State state);
};

#endif
