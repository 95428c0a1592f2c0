// The selection node: clicks by policy, selection by path and node, the
// callbacks around every change, and the pick filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeTestShape.h"
#include "SoEventCallback.h"
#include "SoHandleEventAction.h"
#include "SoInteraction.h"
#include "SoMouseButtonEvent.h"
#include "SoPath.h"
#include "SoPickedPoint.h"
#include "SoSelection.h"

namespace {

// What the callbacks heard, as a string: "s" start, "f" finish, "+X" / "-X"
// a path to node X selected / deselected, "c" a change.
struct Log {
  std::string text;
};

std::string nameOf(SoPath *path) { return path->getTail()->getName().getString(); }

void onSelect(void *data, SoPath *path) { static_cast<Log *>(data)->text += "+" + nameOf(path); }
void onDeselect(void *data, SoPath *path) { static_cast<Log *>(data)->text += "-" + nameOf(path); }
void onStart(void *data, SoSelection *) { static_cast<Log *>(data)->text += "s"; }
void onFinish(void *data, SoSelection *) { static_cast<Log *>(data)->text += "f"; }
void onChange(void *data, SoSelection *) { static_cast<Log *>(data)->text += "c"; }

class SelectionTest : public ::testing::Test {
 protected:
  // Two unit cubes A (at x -1) and B (at x 1) under the selection, C
  // outside it (at y 1.5), seen by a camera 4 units high in a 100x100
  // viewport: A lies around pixel (25, 50), B around (75, 50), C around
  // (50, 87); (50, 50) hits nothing.
  void SetUp() override {
    initNodeTests();
    SoInteraction::init();
    root = readScene(
        "#VRML V1.0 ascii\n"
        "Separator { OrthographicCamera { position 0 0 5 height 4 }"
        " DEF SEL Selection {"
        "  DEF SA Separator { Translation { translation -1 0 0 } DEF A Cube { width 1 height 1 depth 1 } }"
        "  DEF SB Separator { Translation { translation 1 0 0 } DEF B Cube { width 1 height 1 depth 1 } } }"
        " Separator { Translation { translation 0 1.5 0 } DEF C Cube { width 1 height 0.4 depth 1 } } }");
    ASSERT_NE(root, nullptr);
    sel = static_cast<SoSelection *>(SoNode::getByName("SEL"));
    ASSERT_NE(sel, nullptr);
    ASSERT_EQ(sel->getTypeId(), SoSelection::getClassTypeId());
    sel->addSelectionCallback(onSelect, &log);
    sel->addDeselectionCallback(onDeselect, &log);
    sel->addStartCallback(onStart, &log);
    sel->addFinishCallback(onFinish, &log);
  }
  void TearDown() override {
    if (root != nullptr) root->unref();
  }

  // Sends button 1 down at one position and up at another.
  void click(SbVec2s down, SbVec2s up, bool shift = false) {
    SoHandleEventAction ha(SbViewportRegion(100, 100));
    SoMouseButtonEvent ev;
    ev.setButton(SoMouseButtonEvent::BUTTON1);
    ev.setShiftDown(shift);
    ev.setState(SoButtonEvent::DOWN);
    ev.setPosition(down);
    ha.setEvent(&ev);
    ha.apply(root);
    ev.setState(SoButtonEvent::UP);
    ev.setPosition(up);
    ha.apply(root);
  }
  void click(SbVec2s at, bool shift = false) { click(at, at, shift); }

  // The names of the selected paths' tails.
  std::string selected() const {
    std::string names;
    for (int i = 0; i < sel->getNumSelected(); i++) {
      SoPath *p = sel->getPath(i);
      EXPECT_EQ(p->getHead(), sel);
      names += nameOf(p);
    }
    return names;
  }

  static SoNode *node(const char *name) { return SoNode::getByName(name); }

  const SbVec2s atA{25, 50}, atB{75, 50}, atNothing{50, 50}, atC{50, 87};
  SoSeparator *root = nullptr;
  SoSelection *sel = nullptr;
  Log log;
};

TEST_F(SelectionTest, SinglePolicyClicks) {
  sel->policy.setValue(SoSelection::SINGLE);
  click(atA);
  EXPECT_EQ(selected(), "A");
  EXPECT_EQ(log.text, "s+Af");
  ASSERT_EQ(sel->getNumSelected(), 1);
  EXPECT_EQ(sel->getPath(0)->getLength(), 3);

  log.text.clear();
  click(atB);
  EXPECT_EQ(selected(), "B");
  EXPECT_EQ(log.text, "s-A+Bf");

  // Pressing over one object and releasing over another changes nothing;
  // so does a click outside the selection.
  log.text.clear();
  click(atA, atB);
  click(atNothing, atA);
  click(atC);
  EXPECT_EQ(selected(), "B");
  EXPECT_EQ(log.text, "");

  // Clicking a selected object keeps it and drops the others.
  sel->select(node("A"));
  log.text.clear();
  click(atB);
  EXPECT_EQ(selected(), "B");
  EXPECT_EQ(log.text, "s-Af");

  log.text.clear();
  click(atNothing);
  EXPECT_EQ(selected(), "");
  EXPECT_EQ(log.text, "s-Bf");
  // Empty space with nothing selected: no callbacks.
  log.text.clear();
  click(atNothing);
  EXPECT_EQ(log.text, "");
}

TEST_F(SelectionTest, TogglePolicyClicks) {
  sel->policy.setValue(SoSelection::TOGGLE);
  click(atA);
  EXPECT_EQ(selected(), "A");
  click(atB);
  EXPECT_EQ(selected(), "AB");
  log.text.clear();
  click(atA);
  EXPECT_EQ(selected(), "B");
  EXPECT_EQ(log.text, "s-Af");
  log.text.clear();
  click(atNothing);
  EXPECT_EQ(selected(), "B");
  EXPECT_EQ(log.text, "");
}

TEST_F(SelectionTest, ShiftPolicyTogglesWithShiftOnly) {
  EXPECT_EQ(sel->policy.getValue(), SoSelection::SHIFT);
  click(atA);
  click(atB, true);
  EXPECT_EQ(selected(), "AB");
  click(atA, true);
  EXPECT_EQ(selected(), "B");
  click(atA);
  EXPECT_EQ(selected(), "A");
  click(atNothing, true);
  EXPECT_EQ(selected(), "A");
  click(atNothing);
  EXPECT_EQ(selected(), "");
}

void handleRelease(void *, SoEventCallback *cb) {
  if (SoMouseButtonEvent::isButtonReleaseEvent(cb->getEvent(), SoMouseButtonEvent::BUTTON1)) cb->setHandled();
}

TEST_F(SelectionTest, ChildHandlingTheReleaseKeepsTheSelection) {
  SoEventCallback *ec = new SoEventCallback;
  ec->addEventCallback(SoMouseButtonEvent::getClassTypeId(), handleRelease, nullptr);
  sel->insertChild(ec, 0);
  click(atA);
  EXPECT_EQ(selected(), "");
  EXPECT_EQ(log.text, "");
}

TEST_F(SelectionTest, SelectingByPathAndNode) {
  Log changes;
  sel->addChangeCallback(onChange, &changes);

  // A path from the root is kept from the selection on.
  SoPath *full = new SoPath(root);
  full->ref();
  full->append(1);
  full->append(node("SA"));
  full->append(node("A"));
  sel->select(full);
  sel->select(full);
  EXPECT_EQ(selected(), "A");
  EXPECT_EQ(log.text, "+A") << "the same path is added once";
  EXPECT_TRUE(sel->isSelected(full));
  EXPECT_TRUE(sel->isSelected(node("A")));
  EXPECT_FALSE(sel->isSelected(node("B")));
  EXPECT_FALSE(sel->isSelected(node("C")));

  // Paths that miss the selection or end at it, and nodes not below it,
  // change nothing.
  SoPath *outside = new SoPath(root);
  outside->ref();
  outside->append(2);
  SoPath *toSel = new SoPath(root);
  toSel->ref();
  toSel->append(1);
  sel->select(outside);
  sel->select(toSel);
  sel->toggle(toSel);
  sel->select(node("C"));
  sel->select(static_cast<SoNode *>(nullptr));
  sel->select(static_cast<const SoPath *>(nullptr));
  EXPECT_EQ(selected(), "A");

  sel->toggle(node("B"));
  sel->select(node("SB"));
  EXPECT_EQ(selected(), "ABSB");
  EXPECT_EQ(changes.text, "ccc");

  // Indices past the list do nothing.
  sel->deselect(3);
  sel->deselect(-1);
  EXPECT_EQ(sel->getPath(3), nullptr);
  EXPECT_EQ(sel->getPath(-1), nullptr);
  EXPECT_EQ(selected(), "ABSB");

  sel->deselect(full);
  sel->toggle(node("B"));
  EXPECT_EQ(selected(), "SB");
  sel->select(node("A"));
  sel->select(node("B"));

  changes.text.clear();
  log.text.clear();
  sel->deselectAll();
  EXPECT_EQ(selected(), "");
  EXPECT_EQ(changes.text, "ccc");
  EXPECT_EQ(log.text, "-B-A-SB");
  full->unref();
  outside->unref();
  toSel->unref();
}

// Deselects whatever else is selected, from inside a deselection.
void deselectOthers(void *data, SoPath *) {
  SoSelection *s = static_cast<SoSelection *>(data);
  while (s->getNumSelected() > 0) s->deselect(0);
}

TEST_F(SelectionTest, CallbacksMayChangeTheListWhileItIsEmptied) {
  sel->select(node("A"));
  sel->select(node("B"));
  sel->select(node("SA"));
  sel->addDeselectionCallback(deselectOthers, sel);
  sel->deselectAll();
  EXPECT_EQ(sel->getNumSelected(), 0);

  sel->select(node("A"));
  sel->select(node("B"));
  sel->policy.setValue(SoSelection::SINGLE);
  click(atA);  // keeps A, deselecting B, whose callback drops A too
  EXPECT_EQ(sel->getNumSelected(), 0);
}

struct FilterLog {
  int calls = 0;
};

// Selects the separator above the picked cube: a new path nobody else
// holds.
SoPath *pickSeparator(void *data, const SoPickedPoint *pick) {
  static_cast<FilterLog *>(data)->calls++;
  SoPath *p = pick->getPath();
  return p->copy(0, p->getLength() - 1);
}

TEST_F(SelectionTest, PickFilterReplacesThePickedPath) {
  FilterLog filter;
  sel->setPickFilterCallback(pickSeparator, &filter, TRUE);
  sel->policy.setValue(SoSelection::TOGGLE);
  click(atA);
  EXPECT_EQ(selected(), "SA");
  EXPECT_EQ(filter.calls, 2) << "asked at the press and at the release";
  // Only picks through the selection reach the filter.
  click(atC);
  EXPECT_EQ(filter.calls, 2);
  sel->setPickFilterCallback(pickSeparator, &filter, FALSE);
  click(atC);
  EXPECT_EQ(filter.calls, 4);
  EXPECT_EQ(selected(), "SA");
}

}  // namespace
