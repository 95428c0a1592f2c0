#ifndef GLIMMORA_WORLDBUDGETS_H
#define GLIMMORA_WORLDBUDGETS_H

// What one world may cost the browser, in one place. Each figure bounds
// one kind of cost of a world on display, its inlined worlds included; a
// world (or an inlined world) that would pass one is refused, or its part
// past the budget is left out, with a message that names the reason.

#include <cstddef>
#include <cstdint>

namespace WorldBudgets {

// ---------------------------------------------------------------------------
// Reading, counting and filling a world
// ---------------------------------------------------------------------------

// The memory that reading a world makes (nodes, the values of its fields,
// strings, pixels of images written in the world), for the world and its
// inlined worlds together; charged as the reader makes it. 320 MB holds a
// ball-and-stick protein of 150 000 atoms and bonds (about 150 MB) twice
// over, and with the pictures below, the GL's buffers and the program
// itself stays well under 1.5 GB at its peak.
constexpr size_t readBytes = size_t(320) << 20;

// The bytes of decoded texture pictures for one world. Kept beside the
// read budget, not in it: pictures come after the world is on display, and
// one over the budget is left out with a warning while the world stays;
// together the two bound what a world's data holds in memory.
constexpr size_t textureBytes = size_t(64) << 20;

// Inlines filled for one world (nesting is bounded on its own): a world
// inlining others that inline others again would otherwise grow without
// end.
constexpr int inlineRequests = 1000;

// The node instances a world stands for (a node counts once for every way
// down to it): what a traversal of it visits.
constexpr uint64_t instances = 10000000;

// The triangles (segments, points) its shapes draw in one redraw, as they
// are drawn (a face of n vertices is n - 2 triangles, the ends of its
// index list nothing): what a redraw draws, and what its render caches
// hold (some 150 bytes each while a world is drawn the first time). A
// world over it at the complexities it asks for is drawn at a lower
// complexity, the highest at which it fits; only one over it at the
// lowest is refused, with the count it draws there. 2 million: a protein
// of 150 000 atoms and bonds fits at the lowest detail, 1 400 spheres at
// 0.67 (1 352 triangles each), a mesh of 2 million triangles is shown, and
// a first frame takes seconds, not minutes; 10 million took 1.7 GB and two
// minutes to draw.
constexpr uint64_t primitives = 2000000;

// The entries of its shapes' lists that draw nothing (faces and strips of
// fewer than three vertices, polylines of one, index runs too short to
// draw, with their ends), as a redraw goes through them: the triangle cap
// counts none of them, yet each costs a redraw, a bounding box and a pick
// a step, at any detail. A world over it is refused. Real worlds hold a
// handful; 30 million take a redraw about half a second (its renders run
// in slices as any other), far more would hold the window for seconds.
constexpr uint64_t idleEntries = 30000000;

// The levels a way down a world may take, as a traversal goes (each node
// used again where it is used, the worlds of its inlines inside their
// inlines): the actions go down a world by recursion on the program's
// stack, some 1.8 KB a level in the sanitizer build (0.9 KB in the release
// build), so the 8 MB stack holds 2 000 levels with room to spare for
// what runs above and below them. A file nests its objects at most 1 000
// levels deep as written; USE and inlines can stack such nests on each
// other, and a world passing this is refused as it arrives (real worlds
// take tens of levels).
constexpr uint64_t depth = 2000;

// The steps the count of a world may take, per byte of the world read
// (its inlined worlds included), and at least. A step (a node's part
// worked out, a child passed, an entry of a list looked at) costs about
// what reading a byte does, and real worlds take well under one a byte;
// but a part that changes the complexity is walked once for every
// complexity it is reached under, so a few kilobytes asking for a large
// part of themselves under thousands of complexities would take far longer
// to count than to read.
constexpr uint64_t countStepsPerByte = 8;
constexpr uint64_t countStepsAtLeast = uint64_t(1) << 20;

// The work one turn of the event loop spends handing the data of a shared
// inline fetch to the inlines that wait for it, in nodes looked at; the
// rest waits for the next turn.
constexpr uint64_t handOutStepsPerTurn = 200000;

// The time one turn of the event loop gives a step of a world's arrival
// or departure that runs a slice at a time (reading a world, reading a
// copy of an inlined world, ...), in milliseconds: short enough that the
// window answers and redraws between slices, long enough that a world of
// megabytes arrives in seconds.
constexpr int turnMs = 50;

// The bytes of a world's source that View Source shows; the rest is left
// out, with a line that says how much (Save As writes all of it). A text
// widget holds several times the bytes it shows, and lays out the whole
// of it when it is given: 1 MB shows some 20 000 lines at once, and a
// source of hundreds of megabytes would otherwise hold the loop for many
// seconds and take gigabytes.
constexpr size_t sourceViewBytes = size_t(1) << 20;

// ---------------------------------------------------------------------------
// Drawing a world
// ---------------------------------------------------------------------------

// Drawing: the processor time one render of the world may take (seconds).
// It decides the detail of the frames drawn while the user moves or the
// world changes: a render that runs past it is ended through the render
// action's abort callback and not shown, and the world is drawn again at
// lower detail from the event loop; so no such redraw holds the loop for
// much longer than this, however much the world overdraws. It never
// decides whether a world is shown at rest: there the picture at full
// detail is finished over turns of the loop (its render on a stack of its
// own, a slice of turnMs a turn) and swapped in, keeping what ended
// renders finished (render caches of whole separators, generated normals).
// It is also the whole budget of one wireframe timing test (its eight
// renders together) and of one highlight overdraw.
constexpr double kRenderSeconds = 0.25;

// The processor time (on the render budget's clock) a picture at rest may
// take to be finished over turns, counted from a new world or the end of
// the user's motion: past it the picture is given up and the lower one on
// show stays, with the message line naming this cap. The largest worlds
// this machine's users load (a 180 000-triangle terrain, a protein of
// 150 000 shapes) finish in a few seconds even on a machine a quarter as
// fast; a world that covers the view thousands of times over would keep
// the processor busy for minutes.
constexpr double kRestingPictureSeconds = 10.0;
// A try that has run this long and, at the pace it has gone through the
// world so far, would take longer than the second (five caps: room for a
// world whose parts differ in cost) is given up at once.
constexpr double kRestingPictureJudgedAfter = 1.5;
constexpr double kRestingPictureHopeless = 5 * kRestingPictureSeconds;

// ---------------------------------------------------------------------------
// Within the process's limits
// ---------------------------------------------------------------------------

// The bytes the process may still map, as its limits stand now (the
// address space, RLIMIT_AS, less what it has mapped; its data, RLIMIT_DATA,
// less what it holds: the lower of the two); SIZE_MAX where neither limit
// is set.
size_t roomLeft();

// The read and texture budgets above as a process with room bytes left
// may spend them: where its limits leave it less room than they need, a
// world's read (its render caches with it) may take three tenths of that
// room and its textures a tenth (two worlds are in memory at once while
// one replaces the other, and the window, its lists and the stacks of the
// program's work need the rest).
size_t readBytesWithin(size_t room);
size_t textureBytesWithin(size_t room);
// Those of this program: within the room its limits left it at the first
// call (its start).
size_t readBytesHere();
size_t textureBytesHere();

}  // namespace WorldBudgets

// The budgets a world session holds each world to, as one value: those
// above (within the process's limits) unless lowered (tests lower them to
// reach them with small worlds).
struct WorldLimits {
  // How many inlines one world may have filled (nested ones included).
  int inlineRequests = WorldBudgets::inlineRequests;
  // How many bytes of texture pictures one world may have decoded.
  size_t textureBytes = WorldBudgets::textureBytesHere();
  // How many bytes reading one world may make (its inlined worlds
  // included).
  size_t readBytes = WorldBudgets::readBytesHere();
};

#endif
