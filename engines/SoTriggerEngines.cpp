// The engines driven by trigger inputs: counter, on/off switch and the
// trigger collector.

#include <cstdlib>

#include "SoCounter.h"
#include "SoOnOff.h"
#include "SoTriggerAny.h"

// ---------------------------------------------------------------------------
// SoCounter
// ---------------------------------------------------------------------------

SO_ENGINE_SOURCE(SoCounter);

void SoCounter::initClass() { SO_ENGINE_INIT_CLASS(SoCounter, SoEngine, "Counter"); }

// Starting with REBUILD makes the first call of inputChanged build the table, whichever input it
// reports.
SoCounter::SoCounter() : pendingChanges(REBUILD), numSteps(0), curStep(0) {
  SO_ENGINE_CONSTRUCTOR(SoCounter);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(min, (0));
  SO_ENGINE_ADD_INPUT(max, (1));
  SO_ENGINE_ADD_INPUT(step, (1));
  SO_ENGINE_ADD_INPUT(trigger, ());
  SO_ENGINE_ADD_INPUT(reset, (0));
  SO_ENGINE_ADD_OUTPUT(output, SoSFShort);
  SO_ENGINE_ADD_OUTPUT(syncOut, SoSFTrigger);
  isBuiltIn = TRUE;
}

SoCounter::~SoCounter() {}

namespace {

// A step of 0 counts as 1.
int stepOf(const SoSFShort &step) {
  // Both buildTable and the reset calculation divide by this result, so it must not be 0.
  const int s = step.getValue();
  return s == 0 ? 1 : s;
}

}  // namespace

// Lists all counter values in advance, from the lower bound up for a positive step and from the
// upper bound down for a negative one; min and max may come in either order. With bounds 1 and 10,
// step 4 gives 1, 5, 9 and step -4 gives 10, 6, 2. The current position is kept, wrapped into the
// new length.
void SoCounter::buildTable() {
  const int lo0 = min.getValue(), hi0 = max.getValue();
  const int s = stepOf(step);
  const int lo = lo0 < hi0 ? lo0 : hi0;
  const int hi = lo0 < hi0 ? hi0 : lo0;
  // abs is needed because a negative step makes the quotient negative. The added 1 counts the
  // start value, so the table has at least one entry.
  numSteps = std::abs((hi - lo) / s) + 1;
  stepValues.assign(static_cast<size_t>(numSteps), 0);
  while (curStep >= numSteps) curStep -= numSteps;
  const int start = s > 0 ? lo : hi;
  for (int i = 0; i < numSteps; i++) stepValues[static_cast<size_t>(i)] = start + i * s;
}

void SoCounter::inputChanged(SoField *whichInput) {
  SbBool sync = FALSE;
  if (whichInput == &min || whichInput == &max || whichInput == &step) {
    pendingChanges |= REBUILD;
  } else if (whichInput == &reset) {
    pendingChanges |= RESET;
  } else if (whichInput == &trigger) {
    // A touch before the table exists is not counted.
    if (!stepValues.empty()) {
      pendingChanges |= ADVANCE;
      if (curStep == numSteps - 1) sync = TRUE;
    }
  }
  // Enabled only for a touch of trigger that finds the counter on its last entry, that is, one
  // that wraps it to the start. Any other change disables syncOut again.
  syncOut.enable(sync);

  // The order matters: reset reads the first entry and the length of the table, so a rebuild has
  // to come before it.
  if (pendingChanges & REBUILD) buildTable();
  if (pendingChanges & RESET) {
    const int s = stepOf(step);
    // Turns the reset value into a position, rounding toward the start and clamping to the table.
    // With entries 1, 5, 9, a reset to 6 gives position 1 (value 5), and a reset to 20 gives
    // position 2 (value 9).
    curStep = (reset.getValue() - stepValues[0]) / s;
    if (curStep < 0) curStep = 0;
    if (curStep >= numSteps) curStep = numSteps - 1;
  }
  if (pendingChanges & ADVANCE) {
    if (++curStep >= numSteps) curStep = 0;
  }
  pendingChanges = 0;
}

void SoCounter::evaluate() {
  // Read before any input changed: the table comes first.
  if (stepValues.empty()) {
    buildTable();
    pendingChanges &= ~REBUILD;
  }
  const short value = static_cast<short>(stepValues[static_cast<size_t>(curStep)]);
  SO_ENGINE_OUTPUT(output, SoSFShort, setValue(value));
}

// ---------------------------------------------------------------------------
// SoOnOff
// ---------------------------------------------------------------------------

SO_ENGINE_SOURCE(SoOnOff);

void SoOnOff::initClass() { SO_ENGINE_INIT_CLASS(SoOnOff, SoEngine, "OnOff"); }

SoOnOff::SoOnOff() : state(FALSE) {
  SO_ENGINE_CONSTRUCTOR(SoOnOff);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(on, ());
  SO_ENGINE_ADD_INPUT(off, ());
  SO_ENGINE_ADD_INPUT(toggle, ());
  SO_ENGINE_ADD_OUTPUT(isOn, SoSFBool);
  SO_ENGINE_ADD_OUTPUT(isOff, SoSFBool);
  isBuiltIn = TRUE;
}

SoOnOff::~SoOnOff() {}

// Only the state is changed here; evaluate passes it on.
void SoOnOff::inputChanged(SoField *whichInput) {
  if (whichInput == &on)
    state = TRUE;
  else if (whichInput == &off)
    state = FALSE;
  else if (whichInput == &toggle)
    state = !state;
}

void SoOnOff::evaluate() {
  // The reads give nothing that is used below; they bring the trigger inputs up to date.
  on.getValue();
  off.getValue();
  toggle.getValue();
  SO_ENGINE_OUTPUT(isOn, SoSFBool, setValue(state));
  SO_ENGINE_OUTPUT(isOff, SoSFBool, setValue(!state));
}

// ---------------------------------------------------------------------------
// SoTriggerAny
// ---------------------------------------------------------------------------

SO_ENGINE_SOURCE(SoTriggerAny);

void SoTriggerAny::initClass() { SO_ENGINE_INIT_CLASS(SoTriggerAny, SoEngine, "TriggerAny"); }

SoTriggerAny::SoTriggerAny() {
  SO_ENGINE_CONSTRUCTOR(SoTriggerAny);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(input0, ());
  SO_ENGINE_ADD_INPUT(input1, ());
  SO_ENGINE_ADD_INPUT(input2, ());
  SO_ENGINE_ADD_INPUT(input3, ());
  SO_ENGINE_ADD_INPUT(input4, ());
  SO_ENGINE_ADD_INPUT(input5, ());
  SO_ENGINE_ADD_INPUT(input6, ());
  SO_ENGINE_ADD_INPUT(input7, ());
  SO_ENGINE_ADD_INPUT(input8, ());
  SO_ENGINE_ADD_INPUT(input9, ());
  SO_ENGINE_ADD_OUTPUT(output, SoSFTrigger);
  isBuiltIn = TRUE;
}

SoTriggerAny::~SoTriggerAny() {}

// Reads all ten inputs, not just the touched one. Nothing is written to output, since a trigger
// carries no value.
void SoTriggerAny::evaluate() {
  const SoSFTrigger *inputs[] = {&input0, &input1, &input2, &input3, &input4,
                                 &input5, &input6, &input7, &input8, &input9};
  for (const SoSFTrigger *in : inputs) in->getValue();
}
