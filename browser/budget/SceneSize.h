#ifndef GLIMMORA_SCENESIZE_H
#define GLIMMORA_SCENESIZE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SoType.h"
#include "WorldBudgets.h"

class SoMFString;
class SoNode;

// How many node instances a traversal of a scene meets, and how many
// triangles (segments, points) its shapes draw. A node counts once for
// every way down to it from the root, with everything below it, so a node
// used twice under a group counts twice, and an array or multiple copy
// counts its children once per copy. A few kilobytes of a world that uses
// each level twice in the next can stand for more instances than any
// traversal could ever visit; such a world is refused before anything
// walks it.
//
// Both are counted in one pass over the distinct nodes, in steps linear in
// the world's size: each node's part is kept, a shape's for each
// complexity it is drawn at where its drawing depends on it, and a group
// with nothing below it that complexity changes is walked once whatever
// complexity it is reached under. A shape is weighed at the complexity in
// effect where it is drawn: a Complexity node holds for what follows it up
// to the end of the separator (array copy, multiple copy) around it, as in
// a traversal. A count that would take more steps than its budget (a
// number per byte of the world) stops, and the world counts as using its
// parts too many times over.
//
// A world over the primitive limit at the complexities it asks for is
// counted again under a cap, the most complexity any part may be drawn at
// (every Complexity value, and the default, lowered to it): the highest
// cap in steps of 1/100 at which it fits is the one it is drawn under.
class SceneSize {
 public:
  // The most instances a world (with its inlined worlds) may stand for,
  // and the most triangles (or segments, points) its shapes may draw in
  // one redraw: a face or strip of n vertices counts n - 2 triangles, a
  // polyline n - 1 segments, a point set its points (the ends of index
  // lists, and runs too short to draw, count nothing); screen-space
  // complexity counts a solid at the most it may give (at a cap of 0, at
  // the least), a text at its characters (as drawn, each line at least
  // one), a NURBS surface at the steps its sampling may take, and a set
  // that uses "the rest" of the coordinates at the most coordinates one
  // node of the world holds.
  static const uint64_t instanceLimit = WorldBudgets::instances;
  static const uint64_t primitiveLimit = WorldBudgets::primitives;
  // The most entries of the shapes' lists that draw nothing (a face or
  // strip of fewer than three vertices, a polyline of one, an index run
  // too short to draw, its end included) one redraw may go through, each
  // at every instance of its shape drawn: they are walked at any cap.
  static const uint64_t idleEntryLimit = WorldBudgets::idleEntries;
  // The most levels a way down from the root may take (the root one of
  // them, each node used again at every place it is used, the worlds of
  // its inlines within their inlines): what a traversal recurses through.
  static const uint64_t depthLimit = WorldBudgets::depth;

  // The steps a count of a world of that many bytes may take.
  static uint64_t stepBudget(size_t bytes);

  // A cap that lowers nothing.
  static constexpr float noCap = 1.0f;

  // The complexity a part of a world is drawn at, as far as the count is
  // concerned: its value (clamped to 0..1) and whether it is in screen
  // space.
  struct Complexity {
    float value = 0.5f;
    bool screenSpace = false;
    bool operator==(const Complexity &o) const { return value == o.value && screenSpace == o.screenSpace; }
  };

  // The caps a world may be drawn under: hundredths, from 0 to 1.
  static constexpr int CAP_STEPS = 100;

  // What a count finds.
  struct Tally {
    uint64_t instances = 0;
    // Primitives of the shapes that draw the same at any complexity, and
    // how many times a set draws "the rest" of the coordinates (each
    // counted at the most one node holds).
    uint64_t primitives = 0, restOfCoordinates = 0;
    uint64_t mostCoordinates = 0;
    // Entries of the shapes' lists that draw nothing, as drawn.
    uint64_t idleEntries = 0;
    // Primitives of the shapes whose drawing depends on the complexity,
    // under each cap i / CAP_STEPS (the last: as the world asks).
    std::array<uint64_t, CAP_STEPS + 1> byCap{};
    // The levels of the deepest way down.
    uint64_t depth = 0;
    // All the primitives drawn under cap (noCap: as the world asks).
    uint64_t drawnPrimitives(float cap = noCap) const;
  };

  // Whether a world fits, and if not, why.
  enum Verdict {
    FITS,                   // within both limits at the cap it was given
    LOWERED,                // within them under a lower cap
    TOO_MANY_INSTANCES,     // it stands for more instances than the limit
    TOO_MANY_PRIMITIVES,    // it draws more than the limit even at a cap of 0
    TOO_COSTLY,             // its count ran out of steps, or the graph loops
    TOO_DEEP,               // a way down it takes more levels than the limit
    TOO_MANY_IDLE_ENTRIES,  // it goes through more entries that draw nothing than the limit
    OUT_OF_MEMORY           // memory ran out while it was counted (World only)
  };
  static bool accepted(Verdict v) { return v == FITS || v == LOWERED; }

  struct Fit {
    Verdict verdict = FITS;
    float cap = noCap;   // the cap it fits under (accepted verdicts)
    Tally tally;         // at that cap (or at the last one counted)
    uint64_t steps = 0;  // the steps the count took, all caps tried
    // What it draws at the lowest detail (TOO_MANY_PRIMITIVES: the count
    // it was refused with).
    uint64_t lowestPrimitives() const { return tally.drawnPrimitives(0.0f); }
  };

  // Counts root (with extraChild as one more child of extraParent, a
  // world about to be inlined there) under the cap fromCap, and when it
  // draws too much, under lower caps; the steps come from the budget of a
  // world of bytes.
  static Fit fit(SoNode *root, size_t bytes, float fromCap = noCap, const SoNode *extraParent = nullptr,
                 SoNode *extraChild = nullptr);

  // The instances under root (root included), or limit + 1 when there are
  // more (or when the graph loops back into itself). With extraParent,
  // extraChild counts as one more child of it.
  static uint64_t countInstances(SoNode *root, uint64_t limit, const SoNode *extraParent = nullptr,
                                 SoNode *extraChild = nullptr);
  // The primitives all instances under root draw at the complexities they
  // ask for (limit + 1 when more, or when the graph loops); the children a
  // switch does not choose draw nothing.
  static uint64_t countPrimitives(SoNode *root, uint64_t limit, const SoNode *extraParent = nullptr,
                                  SoNode *extraChild = nullptr);
  // Whether root stays within both limits at the complexities it asks for.
  static bool withinLimit(SoNode *root, const SoNode *extraParent = nullptr, SoNode *extraChild = nullptr);

  // The browser's own node classes the count tells apart, which sit above
  // it: each is named here once its type exists (VRML::initClasses). An
  // inline (loaded: whether its world hangs below it; one that waits for
  // its world counts as having no children), an ASCII text (its lines,
  // each drawn cut to maxLineCharacters) and a level of detail (one child
  // drawn).
  static void countAsInline(SoType type, bool (*loaded)(const SoNode *));
  static void countAsText(SoType type, const SoMFString &(*lines)(const SoNode *), int maxLineCharacters);
  static void countAsLevelOfDetail(SoType type);

  // An inline that waits for its world, reached one way or many: the
  // complexity it is entered at and how many ways lead to it.
  struct Reach {
    Complexity complexity;
    uint64_t paths = 0;  // every way down to the inline
    uint64_t drawn = 0;  // those a redraw takes
    uint32_t depth = 0;  // the levels of the deepest way to it, the inline included
  };

  // A whole world as a count found it, its inlines all waiting for their
  // worlds: what it stands for and draws, the cap it fits under, and the
  // inlines that wait with their ways in (not referenced: the world holds
  // them). A World starts from it instead of counting the whole world
  // again when the first of its inlines arrives.
  struct Counted {
    Tally tally;
    float cap = noCap;
    std::vector<std::pair<SoNode *, Reach>> waiting;
  };
  // Counts root (of bytes) as fit does from no cap, into counted; false
  // (counted unchanged) when it does not fit.
  static bool countWorld(SoNode *root, size_t bytes, Counted &counted);

  // The count of a world on display, kept while its inlines fill: a world
  // arriving for an inline is counted alone, under every way to that
  // inline, instead of the whole world again.
  class World {
   public:
    World() = default;
    ~World() { forget(); }
    World(const World &) = delete;
    World &operator=(const World &) = delete;
    // Forgets the world (a new one is set).
    void forget();
    // A new world of bytes, drawn under cap (as its read found); with
    // counted (a count of the world as it is now, at that cap), its count
    // starts from there (where memory runs out, from nothing: the whole
    // world is counted at its first admission).
    void start(size_t bytes, float cap, const Counted *counted = nullptr);
    // Whether data (of dataBytes), hung under inlineNode of world, keeps
    // the world within both limits, at the cap in place or a lower one
    // (LOWERED: cap() says which); if so it is counted in (the caller
    // hangs it there). Memory that runs out while it is counted refuses
    // it (OUT_OF_MEMORY), the world's count as it was. The whole world is counted at the first call after
    // forget(), or again when data could change the complexity of what
    // follows the inline or needs a lower cap.
    Verdict admit(SoNode *world, SoNode *inlineNode, SoNode *data, size_t dataBytes);
    // Whether a copy of copied (its inlines without their worlds) hung
    // under inlineNode would be refused, before it is made: the verdict
    // admit would give it where the count of the world stands and the copy
    // only adds to it (FITS elsewhere: its own admission decides). Nothing
    // is counted in.
    Verdict wouldAdmit(SoNode *world, SoNode *inlineNode, SoNode *copied, size_t dataBytes);
    const Tally &tally() const { return total; }
    // The cap the world is drawn under (noCap: as it asks).
    float cap() const { return currentCap; }
    // The steps the last admission took.
    uint64_t lastSteps() const { return steps; }
    // What the world would have drawn at its lowest detail with the data
    // the last admission refused as drawing too much (0 after any other).
    uint64_t refusedPrimitives() const { return refused; }

   private:
    Verdict admit(SoNode *world, SoNode *inlineNode, SoNode *data, size_t dataBytes, bool commit);
    void remember(const std::vector<std::pair<SoNode *, Reach>> &found);
    bool known = false;
    Tally total;
    float currentCap = noCap;
    size_t bytes = 0;
    uint64_t steps = 0;
    uint64_t refused = 0;
    // Referenced inlines, with their ways in.
    std::unordered_map<SoNode *, std::vector<Reach>> inlines;
  };
};

#endif
