// Input events: registration, press and release tests, positions against a
// viewport, modifier state and the characters keys type.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "SbViewportRegion.h"
#include "SoButtonEvent.h"
#include "SoDB.h"
#include "SoEvent.h"
#include "SoKeyboardEvent.h"
#include "SoLocation2Event.h"
#include "SoMotion3Event.h"
#include "SoMouseButtonEvent.h"
#include "SoSpaceballButtonEvent.h"

namespace {

// Checks the input event classes without a window or a device: events are built on the stack,
// filled through their setters and then queried. The tests cover the type tree, the static press
// and release tests, positions relative to a viewport, and the mapping from key and shift state to
// a character. Most are driven by tables of inputs and expected answers, with a trace that names
// the failing row. SoDB::init runs before each test because the type queries need the classes to
// be registered.
class EventTest : public ::testing::Test {
 protected:
  void SetUp() override { SoDB::init(); }
};

// Sets only key, shift and state; the other members keep the values of a fresh event. The event is
// returned by value, so each caller can change its own.
SoKeyboardEvent keyEvent(SoKeyboardEvent::Key key, SbBool shift, SoButtonEvent::State state) {
  SoKeyboardEvent e;
  e.setKey(key);
  e.setShiftDown(shift);
  e.setState(state);
  return e;
}

}  // namespace

TEST_F(EventTest, ClassesAreRegisteredUnderTheirParentsInOrder) {
  struct Expect {
    const char *name;
    SoType type;
    SoType parent;
  };
  // The row order matters: the loop demands that each type compares greater than the one before
  // it, so a new class belongs at its place in the registration order.
  const Expect table[] = {
      {"Event", SoEvent::getClassTypeId(), SoType::badType()},
      {"ButtonEvent", SoButtonEvent::getClassTypeId(), SoEvent::getClassTypeId()},
      {"KeyboardEvent", SoKeyboardEvent::getClassTypeId(), SoButtonEvent::getClassTypeId()},
      {"MouseButtonEvent", SoMouseButtonEvent::getClassTypeId(), SoButtonEvent::getClassTypeId()},
      {"SpaceballButtonEvent", SoSpaceballButtonEvent::getClassTypeId(), SoButtonEvent::getClassTypeId()},
      {"Location2Event", SoLocation2Event::getClassTypeId(), SoEvent::getClassTypeId()},
      {"Motion3Event", SoMotion3Event::getClassTypeId(), SoEvent::getClassTypeId()},
  };
  // The bad type is the starting value, so the first comparison also requires that it sorts below
  // the type of SoEvent.
  SoType previous = SoType::badType();
  for (const Expect &e : table) {
    SCOPED_TRACE(e.name);
    ASSERT_FALSE(e.type.isBad());
    EXPECT_STREQ(e.type.getName().getString(), e.name);
    EXPECT_TRUE(SoType::fromName(e.name) == e.type);
    EXPECT_TRUE(e.type.getParent() == e.parent);
    EXPECT_EQ(e.type.getData(), 0);
    // The types offer no creation by type, although C++ code can construct the events directly, as
    // the next test does.
    EXPECT_FALSE(e.type.canCreateInstance());
    EXPECT_TRUE(previous < e.type);  // registered in this order
    previous = e.type;
  }
  // The full class name finds the same type.
  EXPECT_TRUE(SoType::fromName("SoKeyboardEvent") == SoKeyboardEvent::getClassTypeId());

  // A second initialisation registers nothing new.
  SoDB::init();
  // The static type id must still be the one the name leads to after the repeated initialisation.
  EXPECT_TRUE(SoType::fromName("Motion3Event") == SoMotion3Event::getClassTypeId());
}

TEST_F(EventTest, InstancesReportTheirOwnTypeAndItsAncestors) {
  SoEvent event;
  SoButtonEvent button;
  SoKeyboardEvent key;
  SoMouseButtonEvent mouse;
  SoSpaceballButtonEvent spaceball;
  SoLocation2Event location;
  SoMotion3Event motion;
  const SoEvent *events[] = {&event, &button, &key, &mouse, &spaceball, &location, &motion};
  // Entry i here is the class of events[i]; both arrays must keep the same order and length, which
  // the loops fix at 7.
  const SoType types[] = {SoEvent::getClassTypeId(),
                          SoButtonEvent::getClassTypeId(),
                          SoKeyboardEvent::getClassTypeId(),
                          SoMouseButtonEvent::getClassTypeId(),
                          SoSpaceballButtonEvent::getClassTypeId(),
                          SoLocation2Event::getClassTypeId(),
                          SoMotion3Event::getClassTypeId()};
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(events[i]->getTypeId() == types[i]);
    // Compares the instance's answer with the type tree for each of the 49 pairs. For i = 3, the
    // mouse event, the answer is yes for j = 0, 1 and 3: itself, the button event and the base
    // event. The comparison with FALSE turns both sides into bool.
    for (int j = 0; j < 7; j++)
      EXPECT_EQ(events[i]->isOfType(types[j]) != FALSE, types[i].isDerivedFrom(types[j]) != FALSE);
  }
  // The loop only shows that two queries agree, and both could be wrong in the same way. These
  // lines pin some answers as constants.
  EXPECT_TRUE(mouse.isOfType(SoButtonEvent::getClassTypeId()));
  EXPECT_TRUE(mouse.isOfType(SoEvent::getClassTypeId()));
  EXPECT_FALSE(mouse.isOfType(SoKeyboardEvent::getClassTypeId()));
  EXPECT_FALSE(location.isOfType(SoButtonEvent::getClassTypeId()));
  EXPECT_FALSE(key.isOfType(SoType::badType()));
}

TEST_F(EventTest, FreshEventsHoldTheirInitialValues) {
  SoMotion3Event m;
  EXPECT_EQ(m.getTime().getValue(), 0.0);
  EXPECT_FALSE(m.wasShiftDown());
  EXPECT_FALSE(m.wasCtrlDown());
  EXPECT_FALSE(m.wasAltDown());
  EXPECT_TRUE(m.getPosition() == SbVec2s(0, 0));
  EXPECT_TRUE(m.getTranslation() == SbVec3f(0, 0, 0));
  float x, y, z, w;
  // The expected components 0, 0, 0, 1 are the identity quaternion, so a fresh motion event turns
  // nothing.
  m.getRotation().getValue(x, y, z, w);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(z, 0.0f);
  EXPECT_EQ(w, 1.0f);

  SoKeyboardEvent k;
  EXPECT_EQ(k.getState(), SoButtonEvent::UNKNOWN);
  EXPECT_EQ(k.getKey(), SoKeyboardEvent::ANY);
  SoMouseButtonEvent b;
  EXPECT_EQ(b.getState(), SoButtonEvent::UNKNOWN);
  EXPECT_EQ(b.getButton(), SoMouseButtonEvent::ANY);
  // The numeric values are pinned as well as the names, so reordering the enumerators fails here.
  EXPECT_EQ(SoButtonEvent::UP, 0);
  EXPECT_EQ(SoButtonEvent::DOWN, 1);
  EXPECT_EQ(SoButtonEvent::UNKNOWN, 2);
}

TEST_F(EventTest, ModifierFlagsAreIndependent) {
  SoLocation2Event e;
  // Seconds and microseconds: 12 s and 500000 µs make 12.5 s, which a double holds exactly, so the
  // last check can use plain equality.
  e.setTime(SbTime(12, 500000));
  e.setCtrlDown(TRUE);
  EXPECT_FALSE(e.wasShiftDown());
  EXPECT_TRUE(e.wasCtrlDown());
  EXPECT_FALSE(e.wasAltDown());
  e.setAltDown(TRUE);
  // Ctrl is cleared while alt is set, which shows that clearing one flag leaves the others alone.
  e.setCtrlDown(FALSE);
  EXPECT_FALSE(e.wasShiftDown());
  EXPECT_FALSE(e.wasCtrlDown());
  EXPECT_TRUE(e.wasAltDown());
  e.setShiftDown(TRUE);
  EXPECT_TRUE(e.wasShiftDown());
  EXPECT_TRUE(e.wasAltDown());
  EXPECT_EQ(e.getTime().getValue(), 12.5);
}

TEST_F(EventTest, FreshKeyboardEventIsNeitherPressNorRelease) {
  SoKeyboardEvent e;
  // The state is UNKNOWN, so even a question for ANY key gets no. Setting a key below does not
  // change that, since the state alone decides between press and release.
  EXPECT_FALSE(SoKeyboardEvent::isKeyPressEvent(&e, SoKeyboardEvent::ANY));
  EXPECT_FALSE(SoKeyboardEvent::isKeyReleaseEvent(&e, SoKeyboardEvent::ANY));
  e.setKey(SoKeyboardEvent::A);
  EXPECT_FALSE(SoKeyboardEvent::isKeyPressEvent(&e, SoKeyboardEvent::A));
  EXPECT_FALSE(SoKeyboardEvent::isKeyReleaseEvent(&e, SoKeyboardEvent::A));
}

TEST_F(EventTest, KeyPressAndReleaseTests) {
  using K = SoKeyboardEvent;
  // The event is built from key and state, while asked is the key handed to the tests; press and
  // release are the two expected answers.
  struct Case {
    K::Key key;
    SoButtonEvent::State state;
    K::Key asked;
    bool press;
    bool release;
  };
  // ANY in the question matches whichever key the event holds. Left and right shift are different
  // keys, so one does not answer for the other, and a state of UNKNOWN fails both tests even when
  // the key matches.
  const Case table[] = {
      {K::A, SoButtonEvent::DOWN, K::ANY, true, false},
      {K::A, SoButtonEvent::DOWN, K::A, true, false},
      {K::A, SoButtonEvent::DOWN, K::B, false, false},
      {K::A, SoButtonEvent::UP, K::A, false, true},
      {K::A, SoButtonEvent::UP, K::ANY, false, true},
      {K::ESCAPE, SoButtonEvent::DOWN, K::ANY, true, false},
      {K::LEFT_SHIFT, SoButtonEvent::UP, K::RIGHT_SHIFT, false, false},
      {K::LEFT_SHIFT, SoButtonEvent::UP, K::LEFT_SHIFT, false, true},
      {static_cast<K::Key>(0x1000E9), SoButtonEvent::DOWN, static_cast<K::Key>(0x1000E9), true, false},
      {K::F12, SoButtonEvent::UNKNOWN, K::F12, false, false},
  };
  for (const Case &c : table) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " state " << c.state << " asked " << c.asked);
    SoKeyboardEvent e = keyEvent(c.key, FALSE, c.state);
    EXPECT_EQ(SoKeyboardEvent::isKeyPressEvent(&e, c.asked) != FALSE, c.press);
    EXPECT_EQ(SoKeyboardEvent::isKeyReleaseEvent(&e, c.asked) != FALSE, c.release);
  }

  // Other kinds of events are never key presses or releases.
  SoMouseButtonEvent mouse;
  // The state fits the question in each of these two checks, DOWN for press and then UP for
  // release, so only the event's class can cause the refusal.
  mouse.setState(SoButtonEvent::DOWN);
  EXPECT_FALSE(SoKeyboardEvent::isKeyPressEvent(&mouse, K::ANY));
  mouse.setState(SoButtonEvent::UP);
  EXPECT_FALSE(SoKeyboardEvent::isKeyReleaseEvent(&mouse, K::ANY));
  SoLocation2Event location;
  EXPECT_FALSE(SoKeyboardEvent::isKeyPressEvent(&location, K::ANY));
  // A null event is accepted as an argument and answers no.
  EXPECT_FALSE(SoKeyboardEvent::isKeyPressEvent(nullptr, K::ANY));
  EXPECT_FALSE(SoKeyboardEvent::isKeyReleaseEvent(nullptr, K::ANY));
}

TEST_F(EventTest, MouseButtonPressAndReleaseTests) {
  using B = SoMouseButtonEvent;
  struct Case {
    B::Button button;
    SoButtonEvent::State state;
    B::Button asked;
    bool press;
    bool release;
  };
  // The rows pair a matching button, the wildcard ANY and a different button with the states.
  // BUTTON2 released but asked for as BUTTON1 is neither a press nor a release.
  const Case table[] = {
      {B::BUTTON1, SoButtonEvent::DOWN, B::BUTTON1, true, false},
      {B::BUTTON1, SoButtonEvent::DOWN, B::ANY, true, false},
      {B::BUTTON1, SoButtonEvent::DOWN, B::BUTTON2, false, false},
      {B::BUTTON3, SoButtonEvent::UP, B::BUTTON3, false, true},
      {B::BUTTON3, SoButtonEvent::UP, B::ANY, false, true},
      {B::BUTTON2, SoButtonEvent::UP, B::BUTTON1, false, false},
      {B::BUTTON2, SoButtonEvent::UNKNOWN, B::ANY, false, false},
  };
  for (const Case &c : table) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << " state " << c.state << " asked " << c.asked);
    SoMouseButtonEvent e;
    e.setButton(c.button);
    e.setState(c.state);
    EXPECT_EQ(B::isButtonPressEvent(&e, c.asked) != FALSE, c.press);
    EXPECT_EQ(B::isButtonReleaseEvent(&e, c.asked) != FALSE, c.release);
    // A spaceball button test never accepts a mouse button event.
    EXPECT_FALSE(SoSpaceballButtonEvent::isButtonPressEvent(&e, SoSpaceballButtonEvent::ANY));
    // This holds for the rows with DOWN and for those with UP, so the refusal comes from the event
    // class and not from the state.
    EXPECT_FALSE(SoSpaceballButtonEvent::isButtonReleaseEvent(&e, SoSpaceballButtonEvent::ANY));
  }

  // A key event that is down shares the button base class and the DOWN state with a mouse press,
  // yet must not count as one.
  SoKeyboardEvent key = keyEvent(SoKeyboardEvent::A, FALSE, SoButtonEvent::DOWN);
  EXPECT_FALSE(B::isButtonPressEvent(&key, B::ANY));
  EXPECT_FALSE(B::isButtonPressEvent(nullptr, B::ANY));
  EXPECT_FALSE(B::isButtonReleaseEvent(nullptr, B::ANY));
}

TEST_F(EventTest, SpaceballButtonsUseTheDeviceNumbers) {
  using S = SoSpaceballButtonEvent;
  SoSpaceballButtonEvent e;
  // A device's button number is cast straight to the enum and compared by value: 7 matches 7 or
  // ANY, but not 6.
  e.setButton(static_cast<S::Button>(7));
  e.setState(SoButtonEvent::DOWN);
  EXPECT_TRUE(S::isButtonPressEvent(&e, static_cast<S::Button>(7)));
  EXPECT_TRUE(S::isButtonPressEvent(&e, S::ANY));
  EXPECT_FALSE(S::isButtonPressEvent(&e, static_cast<S::Button>(6)));
  EXPECT_FALSE(S::isButtonReleaseEvent(&e, S::ANY));
  e.setState(SoButtonEvent::UP);
  EXPECT_TRUE(S::isButtonReleaseEvent(&e, static_cast<S::Button>(7)));
  EXPECT_FALSE(S::isButtonPressEvent(&e, S::ANY));
  // The state is UP here, so a mouse release test that looked only at the state would wrongly say
  // yes.
  EXPECT_FALSE(SoMouseButtonEvent::isButtonReleaseEvent(&e, SoMouseButtonEvent::ANY));
  EXPECT_FALSE(S::isButtonPressEvent(nullptr, S::ANY));
}

TEST_F(EventTest, PositionRelativeToTheViewport) {
  SbViewportRegion region(200, 100);
  // The viewport starts at pixel (10, 20) and measures 50 by 40 inside a window of 200 by 100.
  // Window position (15, 25) thus becomes (15 - 10, 25 - 20) = (5, 5).
  region.setViewportPixels(10, 20, 50, 40);
  SoLocation2Event e;
  e.setPosition(SbVec2s(15, 25));
  // Bound as a reference on purpose: the checks further down rely on p and n following later
  // calls. A caller that needs to keep a result must copy it.
  const SbVec2s &p = e.getPosition(region);
  EXPECT_TRUE(p == SbVec2s(5, 5));
  // The window position itself is kept.
  EXPECT_TRUE(e.getPosition() == SbVec2s(15, 25));

  const SbVec2f &n = e.getNormalizedPosition(region);
  // The offset is divided by the viewport size and not by the window size: 5 / 50 = 0.1 across and
  // 5 / 40 = 0.125 up.
  EXPECT_FLOAT_EQ(n[0], 5.0f / 50.0f);
  EXPECT_FLOAT_EQ(n[1], 5.0f / 40.0f);

  // Results live in the event and follow the latest question.
  e.setPosition(SbVec2s(5, 60));
  const SbVec2s &q = e.getPosition(region);
  // Both calls return the same storage, so p now reads the new result: (5 - 10, 60 - 20) = (-5,
  // 40). A position left of the viewport stays negative and is not clamped.
  EXPECT_EQ(&p, &q);
  EXPECT_TRUE(p == SbVec2s(-5, 40));
  const SbVec2f &m = e.getNormalizedPosition(region);
  EXPECT_EQ(&n, &m);
  // -5 / 50 = -0.1 and 40 / 40 = 1, so normalized values may leave the range 0 to 1.
  EXPECT_FLOAT_EQ(n[0], -0.1f);
  EXPECT_FLOAT_EQ(n[1], 1.0f);

  // Full viewport of the default region: the window position over 100.
  SbViewportRegion full;
  e.setPosition(SbVec2s(25, 75));
  EXPECT_TRUE(e.getPosition(full) == SbVec2s(25, 75));
  EXPECT_FLOAT_EQ(e.getNormalizedPosition(full)[0], 0.25f);
  EXPECT_FLOAT_EQ(e.getNormalizedPosition(full)[1], 0.75f);
}

TEST_F(EventTest, EmptyViewportAxisNormalisesToZero) {
  SbViewportRegion region(100, 100);
  // Only the width is zero. The x axis must give 0 instead of dividing 30 by 0, while y is still
  // worked out as 25 / 50 = 0.5.
  region.setViewportPixels(0, 0, 0, 50);
  SoMouseButtonEvent e;
  e.setPosition(SbVec2s(30, 25));
  const SbVec2f &n = e.getNormalizedPosition(region);
  EXPECT_EQ(n[0], 0.0f);
  EXPECT_FLOAT_EQ(n[1], 0.5f);

  region.setViewportPixels(0, 0, 0, 0);
  // The result is ignored because n already refers to the event's storage. The call is still
  // needed, since it is what recomputes the value for the new viewport.
  e.getNormalizedPosition(region);
  EXPECT_EQ(n[0], 0.0f);
  EXPECT_EQ(n[1], 0.0f);
}

TEST_F(EventTest, PrintableCharacters) {
  using K = SoKeyboardEvent;
  // An expected value of 0 means that the key types no character.
  struct Case {
    K::Key key;
    bool shift;
    char expected;
  };
  // Letters change case with shift, and other printing keys give the symbol that shares the key on
  // a US keyboard. Space is the same either way. Escape, function keys, arrows, modifiers, return
  // and the keypad 5 give 0.
  const Case table[] = {
      {K::A, true, 'A'},
      {K::A, false, 'a'},
      {K::Z, true, 'Z'},
      {K::Z, false, 'z'},
      {K::NUMBER_2, true, '@'},
      {K::NUMBER_2, false, '2'},
      {K::NUMBER_0, true, ')'},
      {K::NUMBER_1, true, '!'},
      {K::NUMBER_9, true, '('},
      {K::NUMBER_9, false, '9'},
      {K::SEMICOLON, true, ':'},
      {K::SEMICOLON, false, ';'},
      {K::SPACE, true, ' '},
      {K::SPACE, false, ' '},
      {K::APOSTROPHE, true, '"'},
      {K::APOSTROPHE, false, '\''},
      {K::COMMA, true, '<'},
      {K::MINUS, true, '_'},
      {K::PERIOD, true, '>'},
      {K::SLASH, true, '?'},
      {K::EQUAL, true, '+'},
      {K::BRACKETLEFT, true, '{'},
      {K::BACKSLASH, true, '|'},
      {K::BACKSLASH, false, '\\'},
      {K::BRACKETRIGHT, true, '}'},
      {K::GRAVE, true, '~'},
      {K::GRAVE, false, '`'},
      {K::ESCAPE, false, 0},
      {K::ESCAPE, true, 0},
      {K::F1, false, 0},
      {K::LEFT_SHIFT, true, 0},
      {K::RETURN, false, 0},
      {K::PAD_5, false, 0},
      {K::LEFT_ARROW, false, 0},
      {K::ANY, false, 0},
      // The shifted keysyms themselves type nothing.
      {static_cast<K::Key>(XK_A), false, 0},
      {static_cast<K::Key>(XK_at), true, 0},
      {static_cast<K::Key>(XK_colon), false, 0},
  };
  for (const Case &c : table) {
    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << c.key << " shift " << c.shift);
    // The key is converted through the whole event, so the shift flag is read back from the event
    // as it would be for real input.
    SoKeyboardEvent e = keyEvent(c.key, c.shift ? TRUE : FALSE, SoButtonEvent::DOWN);
    EXPECT_EQ(e.getPrintableCharacter(), c.expected);
  }

  // Every digit with shift follows the row ")!@#$%^&*(".
  const char *row = ")!@#$%^&*(";
  // The index into row is the digit itself: d = 2 gives NUMBER_2 and expects '@'. This relies on
  // the digit keys having consecutive values. The events are releases, so a character is available
  // for them too.
  for (int d = 0; d < 10; d++) {
    SoKeyboardEvent e = keyEvent(static_cast<K::Key>(K::NUMBER_0 + d), TRUE, SoButtonEvent::UP);
    EXPECT_EQ(e.getPrintableCharacter(), row[d]) << d;
  }
}

TEST_F(EventTest, OnlyShiftChangesThePrintableCharacter) {
  SoKeyboardEvent e = keyEvent(SoKeyboardEvent::Q, FALSE, SoButtonEvent::DOWN);
  // Ctrl and alt are both down, yet the answer stays the plain letter 'q' and not a control
  // character. Code that wants to treat such combinations as commands must look at the flags
  // itself.
  e.setCtrlDown(TRUE);
  e.setAltDown(TRUE);
  EXPECT_EQ(e.getPrintableCharacter(), 'q');
  e.setShiftDown(TRUE);
  EXPECT_EQ(e.getPrintableCharacter(), 'Q');
  // The state does not matter either.
  e.setState(SoButtonEvent::UNKNOWN);
  EXPECT_EQ(e.getPrintableCharacter(), 'Q');
}

TEST_F(EventTest, KeyNamesAreXKeysyms) {
  using K = SoKeyboardEvent;
  struct Case {
    K::Key key;
    // Wide enough for an X keysym, which Xlib declares as an unsigned long.
    unsigned long keysym;
  };
  // The enum values must equal the keysyms of the X headers, so a keysym can be cast to a key
  // without a lookup. Letters use the lower-case keysym: K::A is XK_a, 0x61. That is why XK_A,
  // cast to a key in the character test, types nothing.
  const Case table[] = {
      {K::LEFT_SHIFT, XK_Shift_L},
      {K::RIGHT_SHIFT, XK_Shift_R},
      {K::LEFT_CONTROL, XK_Control_L},
      {K::RIGHT_CONTROL, XK_Control_R},
      {K::CAPS_LOCK, XK_Caps_Lock},
      {K::LEFT_ALT, XK_Alt_L},
      {K::RIGHT_ALT, XK_Alt_R},
      {K::HOME, XK_Home},
      {K::LEFT_ARROW, XK_Left},
      {K::UP_ARROW, XK_Up},
      {K::RIGHT_ARROW, XK_Right},
      {K::DOWN_ARROW, XK_Down},
      {K::PAGE_UP, XK_Page_Up},
      {K::PAGE_DOWN, XK_Page_Down},
      {K::END, XK_End},
      {K::BACKSPACE, XK_BackSpace},
      {K::TAB, XK_Tab},
      {K::RETURN, XK_Return},
      {K::PAUSE, XK_Pause},
      {K::SCROLL_LOCK, XK_Scroll_Lock},
      {K::ESCAPE, XK_Escape},
      {K::PRINT, XK_Print},
      {K::INSERT, XK_Insert},
      {K::NUM_LOCK, XK_Num_Lock},
      {K::DELETE, XK_Delete},
      {K::PAD_SPACE, XK_KP_Space},
      {K::PAD_TAB, XK_KP_Tab},
      {K::PAD_ENTER, XK_KP_Enter},
      {K::PAD_F1, XK_KP_F1},
      {K::PAD_F4, XK_KP_F4},
      {K::PAD_MULTIPLY, XK_KP_Multiply},
      {K::PAD_ADD, XK_KP_Add},
      {K::PAD_SUBTRACT, XK_KP_Subtract},
      {K::PAD_PERIOD, XK_KP_Decimal},
      {K::PAD_DIVIDE, XK_KP_Divide},
      {K::PAD_0, XK_KP_0},
      {K::PAD_9, XK_KP_9},
      {K::F1, XK_F1},
      {K::F12, XK_F12},
      {K::SPACE, XK_space},
      {K::APOSTROPHE, XK_apostrophe},
      {K::COMMA, XK_comma},
      {K::MINUS, XK_minus},
      {K::PERIOD, XK_period},
      {K::SLASH, XK_slash},
      {K::NUMBER_0, XK_0},
      {K::NUMBER_9, XK_9},
      {K::SEMICOLON, XK_semicolon},
      {K::EQUAL, XK_equal},
      {K::BRACKETLEFT, XK_bracketleft},
      {K::BACKSLASH, XK_backslash},
      {K::BRACKETRIGHT, XK_bracketright},
      {K::GRAVE, XK_grave},
      {K::A, XK_a},
      {K::Z, XK_z},
  };
  // The enum is cast to the keysym's type so that the comparison is between plain numbers, and a
  // failure prints the expected keysym in hexadecimal, the form the X headers use.
  for (const Case &c : table) EXPECT_EQ(static_cast<unsigned long>(c.key), c.keysym) << std::hex << c.keysym;
}
