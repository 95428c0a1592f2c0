// A scene for dragger tests: Separator { OrthographicCamera { position
// 0 0 5 height 4 } ... } seen in a 100 x 100 viewport (25 pixels per unit,
// the origin at (50, 50)), and synthesized button-1, motion and key events
// sent to it through one handle-event action.
#ifndef GLIMMORA_TESTS_DRAGGERS_EVENT_SCENE_H
#define GLIMMORA_TESTS_DRAGGERS_EVENT_SCENE_H

#include <string>

#include "SoDragger.h"
#include "SoHandleEventAction.h"
#include "SoInteraction.h"
#include "SoKeyboardEvent.h"
#include "SoLocation2Event.h"
#include "SoMouseButtonEvent.h"
#include "SoOrthographicCamera.h"
#include "SoSeparator.h"

// The order in which a dragger's start and finish callbacks ran ("sf"...),
// and how often its value-changed callbacks ran.
struct DraggerLog {
  std::string log;
  int valueChanged = 0;
  void attach(SoDragger *d) {
    d->addStartCallback([](void *l, SoDragger *) { static_cast<DraggerLog *>(l)->log += "s"; }, this);
    d->addFinishCallback([](void *l, SoDragger *) { static_cast<DraggerLog *>(l)->log += "f"; }, this);
    d->addValueChangedCallback([](void *l, SoDragger *) { ++static_cast<DraggerLog *>(l)->valueChanged; }, this);
  }
};

struct EventScene {
  EventScene() {
    SoInteraction::init();  // fixtures build their scene before SetUp runs
    root = new SoSeparator;
    root->ref();
    SoOrthographicCamera *camera = new SoOrthographicCamera;
    camera->position.setValue(0, 0, 5);
    camera->height.setValue(4);
    root->addChild(camera);
    action = new SoHandleEventAction(SbViewportRegion(100, 100));
  }
  ~EventScene() {
    delete action;
    root->unref();
  }
  EventScene(const EventScene &) = delete;
  EventScene &operator=(const EventScene &) = delete;

  SbBool send(const SoEvent &event) {
    action->setEvent(&event);
    action->apply(root);
    return action->isHandled();
  }
  // The events live with the scene: a dragger reads the latest one.
  SbBool button1(SoButtonEvent::State state, short x, short y) {
    buttonEvent.setButton(SoMouseButtonEvent::BUTTON1);
    buttonEvent.setState(state);
    buttonEvent.setPosition(SbVec2s(x, y));
    return send(buttonEvent);
  }
  SbBool move(short x, short y) {
    moveEvent.setPosition(SbVec2s(x, y));
    return send(moveEvent);
  }
  // A key going down or up, with the modifier states after it.
  SbBool key(SoKeyboardEvent::Key k, SoButtonEvent::State state, SbBool shift, SbBool alt, short x, short y) {
    keyEvent.setKey(k);
    keyEvent.setState(state);
    keyEvent.setShiftDown(shift);
    keyEvent.setAltDown(alt);
    keyEvent.setPosition(SbVec2s(x, y));
    return send(keyEvent);
  }

  // A new dragger of class D at the end of the scene, counting its
  // value-changed callbacks in valueChanged.
  template <class D>
  D *add() {
    D *d = new D;
    root->addChild(d);
    d->addValueChangedCallback([](void *c, SoDragger *) { ++*static_cast<int *>(c); }, &valueChanged);
    return d;
  }

  SoSeparator *root = nullptr;
  int valueChanged = 0;
  SoHandleEventAction *action = nullptr;
  SoMouseButtonEvent buttonEvent;
  SoLocation2Event moveEvent;
  SoKeyboardEvent keyEvent;
};

#endif
