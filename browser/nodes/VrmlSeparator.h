#ifndef GLIMMORA_VRMLSEPARATOR_H
#define GLIMMORA_VRMLSEPARATOR_H

#include <cstdint>

#include "SoSeparator.h"

// The browser's separator. It takes over the type "Separator", so every
// separator read from a world is one. It culls slab by slab (telling its
// descendants which clip-space slabs they need not test again), suspends
// render caching while a highlight forces the emissive colour, and lets ray
// picks into its children only where the browser asked for it. A
// separator that a render did not finish (it was ended inside it by its
// time budget), or whose recording the list's bound cut short, records no
// cache of its own until its children have been drawn whole without one:
// they record caches of their own first, so that each render of a world
// too big to draw at once keeps what it finished and the next goes on from
// there. One whose recording was cut short twice is drawn without a cache
// of its own from then on. One whose children only draw solid shapes
// inside its bounding box is passed over where the GL finds that box
// hidden (behind what is drawn, or outside the view): a molecule's atoms
// behind the others cost a box test each. One with many such separators
// among its children draws them nearest first, in groups of neighbours
// each passed over where its box is hidden, with the GL keeping the
// picture the children's order gives (renderChildren).
class SbMatrix;

class VrmlSeparator : public SoSeparator {
 public:
  VrmlSeparator();
  explicit VrmlSeparator(int nChildren);

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void *createInstance() { return new VrmlSeparator; }
  static const SoFieldData **getFieldDataPtr() { return SoSeparator::getFieldDataPtr(); }

  void GLRender(SoGLRenderAction *action) override;
  // A world being prepared inside a read that runs in slices pauses with
  // the read between separators: a bounding box or a callback pass over a
  // large world takes many turns, none long (SoReadBudget::mayPause; any
  // other traversal does not pause).
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  // A callback pass whose callbacks before it answered PRUNE passes its
  // children over.
  void callback(SoCallbackAction *action) override;
  // While one lives, the separators met by action pass over each child
  // for which skips(data, child) holds, as if the child's callbacks before
  // it had pruned it and nothing came of it (a pass that prunes many
  // separators meets them at no cost).
  class PassingOver {
   public:
    using Skips = bool (*)(void *data, const SoNode *child);
    PassingOver(SoCallbackAction *action, Skips skips, void *data);
    ~PassingOver();
    PassingOver(const PassingOver &) = delete;
    PassingOver &operator=(const PassingOver &) = delete;

   private:
    SoCallbackAction *savedAction;
    Skips savedSkips;
    void *savedData;
  };
  void rayPick(SoRayPickAction *action) override;
  SbBool cullTest(SoGLRenderAction *action) override;
  void notify(SoNotList *list) override;

  // Replaces the render-cache list by a new empty one.
  void deleteCacheList();

  // 1 lets ray picks enter the children.
  int pickable = 0;
  // Whether this separator leaves caching to its children for now.
  SbBool isCachingDeferred() const { return cachingDeferred; }

  // Bits 0..2: the x, y and z clip slabs still to be tested by the node
  // being rendered.
  static int cullBits;
  // When not 0, every separator lets ray picks through.
  static int forcePickTraversal;
  // How many separators, among children drawn out of order, have been
  // drawn without a traversal of their children (drawDirectly).
  static uint64_t getDrawnDirectly();

 protected:
  ~VrmlSeparator() override;

 private:
  static SoType classTypeId;
  // Whether the box of what it draws, found hidden, lets a render pass it
  // over (hiddenTest).
  SbBool hiddenTest(SoGLRenderAction *action);
  // Draws the children, those that may be drawn out of order nearest
  // first where it can (renderOrdered), else in order.
  void renderChildren(SoGLRenderAction *action);
  SbBool renderOrdered(SoGLRenderAction *action);
  // The steps of renderOrdered (each says what it decides where it is
  // defined): whether the children may be drawn out of order at all; the
  // groups' depths (whether all are in view or wholly outside it, m the
  // model, view and projection); the drawing inside the GL's scope of
  // order; the groups nearest first, and the children of one of them (how
  // many were passed over); the drawing in their order inside the scope;
  // and what the drawing decides for the next renders.
  bool mayDrawOutOfOrder(SoGLRenderAction *action) const;
  bool orderGroups(const SbMatrix &m);
  void drawRunInScope(SoGLRenderAction *action);
  int drawGroupsNearestFirst(SoGLRenderAction *action, const SbMatrix &m, bool direct);
  int drawGroupNearestFirst(SoGLRenderAction *action, int group, const SbMatrix &m, bool direct, bool passOver);
  void drawRunInOrder(SoGLRenderAction *action, bool direct);
  void weighScope(SoGLRenderAction *action, bool outOfItsOrder, bool recording, int passed);
  // The longest run of children that may be drawn out of order (found the
  // first time they are drawn), and their groups (made the time after).
  void findRun(SoGLRenderAction *action);
  void makeGroups();
  // The first drawing of children that may be drawn out of order: in their
  // order, directly where they can be; false where there are too few.
  SbBool drawFirstPicture(SoGLRenderAction *action);
  // Draws the child at index child of those that may be drawn out of
  // order: passed over where its own test, which its render would make
  // before anything else, finds it hidden (passOver: where that test may
  // be made here; test: where it is asked for), drawn directly where it
  // can be (direct: where the state lets it), else traversed; whether it
  // was not passed over (by that test or its render's).
  bool drawRunChild(SoGLRenderAction *action, int child, bool direct, bool passOver, bool test = true);
  // Draws the children that may be drawn out of order in their order
  // outside a scope, where the GL keeps no order for them (some reach
  // across the view's edge) or where drawing them out of it does not pay:
  // each as drawRunChild draws it; how many were passed over.
  int drawRunPlainly(SoGLRenderAction *action, bool test = true);
  // After a drawing out of their order that the GL kept, which passed
  // `passed` of them over: where that is few, the next renders draw them
  // in their order (more renders each time it is found so again).
  void weighOrder(int passed);
  // One of those renders: drawRunPlainly, and where it passes many over,
  // the next render draws them nearest first again.
  void drawRunPlainlyForNow(SoGLRenderAction *action);
  // Draws a child of the ones drawn out of order whose children are a
  // material (of one value each, none transparent) before its shapes,
  // moves, turns and scales, and spheres, cones and cylinders drawn whole
  // (a molecule's atom, or its atoms and the bond between them), with the
  // GL commands their traversal sends, without it, where the state lets
  // it (renderOrdered finds whether it does); false, having sent nothing,
  // where it cannot.
  SbBool drawDirectly(SoGLRenderAction *action);
  // What its render does for a child drawn out of order that was just
  // found not hidden and may be drawn directly (the drawing, and what the
  // render keeps of it), without its traversal; false, having done
  // nothing, where drawDirectly cannot draw it.
  SbBool renderTestedDirectly(SoGLRenderAction *action);
  // The children drawn out of order, their groups and what the last
  // drawing found (made at the first render that may use them; dropped at
  // any change below).
  struct Ordered;
  Ordered *ordered = nullptr;
  SbBool cachingDeferred = FALSE;
  unsigned char cutShort = 0;  // recordings cut short
  // Whether its children only draw inside its bounding box and set state
  // it scopes (DRAWS_ONLY), as far as it is known (UNKNOWN: looked at
  // again at the next render; any change below makes it so).
  // ROUND: as DRAWS_ONLY, one sphere moved and turned (inside the ball
  // its box is about).
  enum Contents : unsigned char { UNKNOWN, DRAWS_ONLY, ROUND, OTHER };
  Contents contents = UNKNOWN;
  // Whether its children are of the form drawDirectly draws (found with
  // its contents).
  bool direct = false;
  // Its contents, looked at again where they are not known.
  Contents contentsNow();
  // Whether a node only draws solid shapes inside its bounding box and sets
  // no state beyond the separator above it (a separator's contents as it
  // knows them); whether every node of a list does.
  static bool drawsOnly(SoNode *node);
  static bool childrenDrawOnly(const SoChildList *list);
  // Whether it, or a separator or group below it, holds a run of children
  // that may be drawn out of order (renderOrdered), as far as it is known
  // (RUNS_UNKNOWN: looked at again at the next render; any change below
  // makes it so). Such a separator records no cache of its own, which
  // would draw them in their order, and all of them.
  enum Runs : unsigned char { RUNS_UNKNOWN, NO_RUN, HOLDS_RUN };
  Runs runs = RUNS_UNKNOWN;
  SbBool holdsRun();
  static SbBool runIn(const SoChildList *children);
  // The ball hiddenTest tests a ROUND separator by (its centre, and its
  // radius, below 0 for an empty box), found from the box cache it holds
  // (ballFrom, held: another cache is another ball).
  SoBoundingBoxCache *ballFrom = nullptr;
  float ball[4] = {0.0f, 0.0f, 0.0f, -1.0f};
};

#endif
