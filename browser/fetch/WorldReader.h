#ifndef GLIMMORA_WORLDREADER_H
#define GLIMMORA_WORLDREADER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "SbBasic.h"
#include "SceneSize.h"
#include "URL.h"

class SoInput;
class VrmlSeparator;

// Turns the bytes of a world (a fetched file, or the text of a graph being
// copied) into a scene: read within a memory budget, then weighed
// (SceneSize) within a step budget that grows with the bytes. The reader
// reports, never throws: memory that runs out while reading (or weighing,
// or preparing) ends the read like a passed budget, and what it made goes.
class WorldReader {
 public:
  struct Result {
    // The world, referenced once for the caller; NULL when it failed.
    VrmlSeparator *scene = nullptr;
    // Why it failed: URL_UNREADABLE_DATA (no readable scene),
    // URL_TOO_MUCH_MEMORY (it needs more memory than allowed),
    // URL_OUT_OF_MEMORY (memory ran out),
    // URL_TOO_MANY_INSTANCES (it uses its parts too many times over, or its
    // count ran out of steps), URL_TOO_MANY_TRIANGLES (it draws too much
    // even at the lowest detail), URL_TOO_DEEP (a way down it takes more
    // levels than a traversal may), URL_TOO_MANY_IDLE_ENTRIES (a redraw
    // would go through too many entries that draw nothing).
    UrlFetchErrorCode error = URL_OK;
    // URL_TOO_MANY_TRIANGLES: the triangles (segments, points) it draws
    // at its lowest detail.
    uint64_t refusedPrimitives = 0;
    // What reading it made (charged to the memory budget).
    size_t memoryUsed = 0;
    // The cap of complexity it is drawn under (1: as it asks; lower: its
    // detail lowered to fit the triangle budget).
    float complexityCap = 1.0f;
    // A count of the world as prepared, when its preparation asks for one
    // (countsInlines): what the count of its inlines starts from.
    std::shared_ptr<SceneSize::Counted> counted;
  };

  // What is done to a world once it has been read and weighed (and taken),
  // before it is handed over: the work its arrival needs that looks at the
  // whole of it, done inside the read, and so a slice at a time when the
  // read runs in slices. While it runs, the world's inlines do not ask for
  // their worlds (WWWInline::holdRequests): they do once the world is
  // shown.
  class Preparation {
   public:
    virtual ~Preparation() = default;
    virtual void prepare(VrmlSeparator *world) = 0;
    // Whether the world, once prepared, is counted again (inside the read)
    // for the inlines that wait in it to be admitted against.
    virtual bool countsInlines() const { return false; }
  };

  // Reads size bytes at bytes. trusted: the world may open local files
  // (File nodes); memoryAllowance: what reading may make; weigh: whether
  // the world is counted (SceneSize) once read; preparation (not owned;
  // NULL: none): what is done to the world once it is taken.
  static Result read(const void *bytes, size_t size, SbBool trusted, size_t memoryAllowance, SbBool weigh = TRUE,
                     Preparation *preparation = nullptr);

  // The error a count's verdict refuses a world with (URL_OK for one it
  // takes).
  static UrlFetchErrorCode refusal(SceneSize::Verdict verdict);

  // A read that runs a slice at a time, so that the event loop is served
  // between slices, however large the world: the reader pauses between
  // the things it makes (on a stack of its own, taking what a read keeps
  // process-wide along) once a slice has run its time. The world is then
  // weighed at once.
  class Reading {
   public:
    // bytes (and preparation, when given) must stay until the read has
    // ended.
    Reading(const void *bytes, size_t size, SbBool trusted, size_t memoryAllowance, Preparation *preparation = nullptr);
    // A read still under way is stopped (what it made goes) and ended.
    ~Reading();
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;
    // Reads on for about sliceMs milliseconds; TRUE once the read has
    // ended, and result() says how.
    SbBool step(int sliceMs);
    SbBool ended() const { return done; }
    const Result &result() const { return outcome; }

    // A world of at most this many bytes is read at once.
    static const size_t DIRECT_BYTES = size_t(128) << 10;

   private:
    struct Fiber;
    static void run(void *reading);
    static void pause(void *self);
    const void *bytes;
    size_t size;
    SbBool trusted;
    size_t allowance;
    Preparation *preparation;
    Result outcome;
    SbBool done = FALSE;
    SbBool stopping = FALSE;
    Fiber *fiber = nullptr;
  };

  // Reads every top-level node of in into a new VrmlSeparator (with one
  // top-level VrmlSeparator, that one), returned unreferenced; NULL when
  // the read fails.
  static VrmlSeparator *readAll(SoInput *in);
  // The same; sliced: what a failed read made goes from the event loop
  // (GraphDisposal), not at once.
  static VrmlSeparator *readAll(SoInput *in, SbBool sliced);
};

#endif
