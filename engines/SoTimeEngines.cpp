// The engines that turn the passing of time into values: elapsed time,
// one-shot and time counter. Each follows the global field "realTime"
// through its timeIn input.

#include <cmath>
#include <cstdlib>

#include "SoDB.h"
#include "SoElapsedTime.h"
#include "SoOneShot.h"
#include "SoTimeCounter.h"

namespace {

// Connects timeIn to the global "realTime" field.
void followRealTime(SoSFTime &timeIn) {
  SoField *realTime = SoDB::getGlobalField("realTime");
  // Without the global field, timeIn stays unconnected and keeps the value its constructor gave
  // it.
  if (realTime != nullptr) timeIn.connectFrom(realTime);
}

// Seconds of a time as a double: whole seconds plus microseconds / 1e6.
double seconds(const SbTime &t) { return t.getValue(); }

}  // namespace

// ---------------------------------------------------------------------------
// SoElapsedTime
// ---------------------------------------------------------------------------

SO_ENGINE_SOURCE(SoElapsedTime);

void SoElapsedTime::initClass() { SO_ENGINE_INIT_CLASS(SoElapsedTime, SoEngine, "ElapsedTime"); }

// RESET is pending from the start, so the first evaluation takes the current time as its origin.
// Without it, the first interval would run from the initial lastTime and not from the clock's
// present value.
SoElapsedTime::SoElapsedTime() : runState(RUNNING), pendingChanges(RESET), lastTime(), outputTime(), runningTime(0.0f) {
  SO_ENGINE_CONSTRUCTOR(SoElapsedTime);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(timeIn, (SbTime::zero()));
  SO_ENGINE_ADD_INPUT(speed, (1.0f));
  SO_ENGINE_ADD_INPUT(on, (TRUE));
  SO_ENGINE_ADD_INPUT(pause, (FALSE));
  SO_ENGINE_ADD_INPUT(reset, ());
  SO_ENGINE_ADD_OUTPUT(timeOut, SoSFTime);
  isBuiltIn = TRUE;
  followRealTime(timeIn);
}

SoElapsedTime::~SoElapsedTime() {}

// Only notes what changed; evaluate acts on the notes, so several touches before one evaluation
// are handled together. A pending change opens the output even while stopped or paused, or the
// change would not get through.
void SoElapsedTime::inputChanged(SoField *whichInput) {
  if (whichInput == &on)
    pendingChanges |= ON_CHANGED;
  else if (whichInput == &pause)
    pendingChanges |= PAUSE_CHANGED;
  else if (whichInput == &reset)
    pendingChanges |= RESET;
  // Stopped or paused, the ticks of the clock do not reach the outputs.
  timeOut.enable(pendingChanges != 0 || runState == RUNNING);
}

void SoElapsedTime::evaluate() {
  const SbTime now = timeIn.getValue();
  const int previous = runState;
  // Reset comes before the interval is taken: with lastTime at now the interval is zero, so the
  // count restarts at 0 in whichever state the engine is.
  if (pendingChanges & RESET) {
    lastTime = now;
    outputTime = SbTime::zero();
    runningTime = 0.0f;
  }
  // Off outranks pause: with on FALSE the state is STOPPED whatever pause says.
  if (pendingChanges & (ON_CHANGED | PAUSE_CHANGED)) {
    if (!on.getValue())
      runState = STOPPED;
    else
      runState = pause.getValue() ? PAUSED : RUNNING;
  }

  // The interval since the last evaluation, scaled. A speed that makes it
  // no finite number leaves the count where it is.
  const double scaled = seconds(now - lastTime) * static_cast<double>(speed.getValue());
  // An infinite speed over a zero interval gives NaN, for example, and is caught here.
  const SbBool counting = std::isfinite(scaled);
  // The present speed applies to the whole interval since the last evaluation: 0.5 s at speed 2
  // adds 1 s.
  const SbTime delta = counting ? SbTime(scaled) : SbTime::zero();
  const SbTime accumulated = SbTime(static_cast<double>(runningTime)) + delta;

  SbTime newOutput, newAccumulator;
  switch (runState) {
    case STOPPED:
      // Stopping also drops what was counted behind a pause: with 3 s shown and 5 s counted, both
      // become 3 s.
      newOutput = newAccumulator = outputTime;
      break;
    case RUNNING:
      if (previous == STOPPED || !counting)
        newOutput = newAccumulator = outputTime;  // time spent off is not counted
      else
        newOutput = newAccumulator = accumulated;
      break;
    default:  // PAUSED: the count goes on behind the frozen output
      // When the pause ends, the output jumps to the hidden count: frozen at 3 s for 2 s at speed
      // 1, it goes on from 5 s.
      newOutput = outputTime;
      newAccumulator = accumulated;
      break;
  }
  // Moves on in every state, so that the next interval starts at this evaluation.
  lastTime = now;
  outputTime = newOutput;
  runningTime = static_cast<float>(seconds(newAccumulator));

  SO_ENGINE_OUTPUT(timeOut, SoSFTime, setValue(outputTime));
  // The output stays enabled until the next inputChanged, which finds nothing pending and closes
  // it unless the engine is running.
  pendingChanges = 0;
}

// ---------------------------------------------------------------------------
// SoOneShot
// ---------------------------------------------------------------------------

SO_ENGINE_SOURCE(SoOneShot);

void SoOneShot::initClass() { SO_ENGINE_INIT_CLASS(SoOneShot, SoEngine, "OneShot"); }

SoOneShot::SoOneShot() : activeState(IDLE), startTime(), timeOutValue(), rampValue(0.0), stateChanged(FALSE) {
  SO_ENGINE_CONSTRUCTOR(SoOneShot);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(duration, (SbTime(1.0)));
  SO_ENGINE_ADD_INPUT(trigger, ());
  SO_ENGINE_ADD_INPUT(flags, (0));
  SO_ENGINE_ADD_INPUT(disable, (FALSE));
  SO_ENGINE_ADD_INPUT(timeIn, (SbTime::zero()));
  SO_ENGINE_ADD_OUTPUT(timeOut, SoSFTime);
  SO_ENGINE_ADD_OUTPUT(isActive, SoSFBool);
  SO_ENGINE_ADD_OUTPUT(ramp, SoSFFloat);
  SO_ENGINE_DEFINE_ENUM_VALUE("Flags", "RETRIGGERABLE", RETRIGGERABLE);
  SO_ENGINE_DEFINE_ENUM_VALUE("Flags", "HOLD_FINAL", HOLD_FINAL);
  SO_ENGINE_SET_ENUM_TYPE(flags, "Flags");
  isBuiltIn = TRUE;

  followRealTime(timeIn);
  // Idle: nothing passes on, and the clock may stop.
  ramp.enable(FALSE);
  isActive.enable(FALSE);
  timeOut.enable(FALSE);
  timeIn.enableConnection(FALSE);
}

SoOneShot::~SoOneShot() {}

// Picks the state, while evaluate sets the times and moves the run along: IDLE, TRIGGERED, ACTIVE,
// FINISHED and back to IDLE.
void SoOneShot::inputChanged(SoField *whichInput) {
  const int old = activeState;
  if (whichInput == &disable) {
    // Disabling ends a run from any state; enabling again leads to IDLE and does not resume it.
    if (disable.getValue())
      activeState = DISABLED;
    else if (activeState == DISABLED)
      activeState = IDLE;
  } else if (whichInput == &trigger) {
    // A touch while DISABLED or already TRIGGERED changes nothing.
    if (activeState == IDLE || activeState == FINISHED)
      activeState = TRIGGERED;
    else if (activeState == ACTIVE && (flags.getValue() & RETRIGGERABLE))
      activeState = TRIGGERED;
  }
  // Keeps the outputs open for one more evaluation after a change to DISABLED or IDLE, which would
  // otherwise close them before the new values were written.
  if (activeState != old) stateChanged = TRUE;

  // FINISHED counts as live because one more clock tick is needed to write isActive FALSE.
  const SbBool live = stateChanged || activeState == TRIGGERED || activeState == ACTIVE || activeState == FINISHED;
  timeOut.enable(live);
  isActive.enable(live);
  ramp.enable(live);
  timeIn.enableConnection(live);
}

void SoOneShot::evaluate() {
  SbBool active = FALSE;
  switch (activeState) {
    case DISABLED:
      rampValue = 0.0;
      timeOutValue = SbTime::zero();
      break;
    // The stored ramp and time are written again unchanged, which is how held final values
    // survive.
    case IDLE:
      break;
    case TRIGGERED:
      trigger.getValue();
      // The run starts at the time of this evaluation, so its first output is time 0 and ramp 0
      // with isActive TRUE.
      startTime = timeIn.getValue();
      rampValue = 0.0;
      timeOutValue = SbTime::zero();
      activeState = ACTIVE;
      active = TRUE;
      break;
    case ACTIVE: {
      // With a duration of 2 s, 0.5 s after the start gives timeOut 0.5 s and ramp 0.25.
      timeOutValue = timeIn.getValue() - startTime;
      const double total = seconds(duration.getValue());
      // A run of no length (or a negative one) is over at once.
      rampValue = total > 0.0 ? seconds(timeOutValue) / total : 1.0;
      // A late tick is cut back to the exact end: 2.1 s into a 2 s run gives ramp 1 and timeOut 2
      // s. The negated test also ends the run when the ramp is NaN. isActive stays TRUE for this
      // evaluation and turns FALSE in the next.
      if (!(rampValue < 1.0)) {
        rampValue = 1.0;
        timeOutValue = duration.getValue();
        activeState = FINISHED;
      }
      active = TRUE;
      break;
    }
    default:  // FINISHED
      if (!(flags.getValue() & HOLD_FINAL)) {
        rampValue = 0.0;
        timeOutValue = SbTime::zero();
      }
      // Leaves stateChanged alone, so the next inputChanged closes the outputs and the clock link.
      activeState = IDLE;
      break;
  }
  SO_ENGINE_OUTPUT(timeOut, SoSFTime, setValue(timeOutValue));
  SO_ENGINE_OUTPUT(isActive, SoSFBool, setValue(active));
  SO_ENGINE_OUTPUT(ramp, SoSFFloat, setValue(static_cast<float>(rampValue)));
  stateChanged = FALSE;
}

// ---------------------------------------------------------------------------
// SoTimeCounter
// ---------------------------------------------------------------------------

SO_ENGINE_SOURCE(SoTimeCounter);

void SoTimeCounter::initClass() { SO_ENGINE_INIT_CLASS(SoTimeCounter, SoEngine, "TimeCounter"); }

// REBUILD and SYNC are pending so that the first input change builds the table and starts the
// cycle at that moment. A curStep of -1 means that no step has been chosen yet.
SoTimeCounter::SoTimeCounter()
    : stopped(FALSE),
      pendingChanges(REBUILD | SYNC),
      period(1.0),
      cycling(FALSE),
      numSteps(0),
      curStep(-1),
      cycleStart(),
      stopOffset() {
  SO_ENGINE_CONSTRUCTOR(SoTimeCounter);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(min, (0));
  SO_ENGINE_ADD_INPUT(max, (1));
  SO_ENGINE_ADD_INPUT(step, (1));
  SO_ENGINE_ADD_INPUT(on, (TRUE));
  SO_ENGINE_ADD_INPUT(frequency, (1.0f));
  SO_ENGINE_ADD_INPUT(duty, (1.0f));
  SO_ENGINE_ADD_INPUT(timeIn, (SbTime::zero()));
  SO_ENGINE_ADD_INPUT(syncIn, ());
  SO_ENGINE_ADD_INPUT(reset, (0));
  SO_ENGINE_ADD_OUTPUT(output, SoSFShort);
  SO_ENGINE_ADD_OUTPUT(syncOut, SoSFTrigger);
  isBuiltIn = TRUE;
  followRealTime(timeIn);
}

SoTimeCounter::~SoTimeCounter() {}

namespace {

// A step of 0 counts as 1, which keeps the divisions in buildTable and in the reset from dividing
// by zero.
int stepOf(const SoSFShort &step) {
  const int s = step.getValue();
  return s == 0 ? 1 : s;
}

}  // namespace

void SoTimeCounter::buildTable() {
  const int lo0 = min.getValue(), hi0 = max.getValue();
  const int s = stepOf(step);
  // Swapped limits are put in order; the sign of step alone decides the direction.
  const int lo = lo0 < hi0 ? lo0 : hi0;
  const int hi = lo0 < hi0 ? hi0 : lo0;
  const int n = duty.getNum();
  const float periodSeconds = 1.0f / frequency.getValue();
  // A frequency of 0 gives an infinite period and a negative one a negative period; both fail
  // here. The period then falls back to 1 s so that the table still has usable times.
  cycling = std::isfinite(periodSeconds) && periodSeconds >= 1.0e-6f;
  period = cycling ? SbTime(static_cast<double>(periodSeconds)) : SbTime(1.0);

  // The division drops the remainder: 0 to 10 by 3 gives 3 + 1 = 4 steps, the values 0, 3, 6 and
  // 9. By -3 they are 10, 7, 4 and 1.
  numSteps = std::abs((hi - lo) / s) + 1;
  stepTable.assign(static_cast<size_t>(numSteps) + 1, Step{0, 0.0f, SbTime::zero()});
  while (curStep >= numSteps) curStep -= numSteps;

  const int start = s > 0 ? lo : hi;
  const float *shares = duty.getValues(0);
  double sum = 0.0;
  for (int i = 0; i < numSteps; i++) {
    Step &st = stepTable[static_cast<size_t>(i)];
    st.value = start + i * s;
    st.dutyFraction = i < n ? shares[i] : 1.0f;
    sum += static_cast<double>(st.dutyFraction);
  }
  // The negated test also rejects a NaN sum.
  if (!(sum > 0.0) || !std::isfinite(sum)) cycling = FALSE;
  for (int i = 0; i < numSteps; i++) {
    Step &st = stepTable[static_cast<size_t>(i)];
    // Shares become fractions of the cycle: 1 and 3 turn into 0.25 and 0.75.
    st.dutyFraction = cycling ? static_cast<float>(static_cast<double>(st.dutyFraction) / sum) : 0.0f;
  }
  // Each step starts where the one before ends: with a period of 2 s and fractions 0.25 and 0.75,
  // step 1 starts at 0.5 s.
  for (int i = 1; i < numSteps; i++) {
    const Step &prev = stepTable[static_cast<size_t>(i) - 1];
    stepTable[static_cast<size_t>(i)].stepStart = prev.stepStart + period * static_cast<double>(prev.dutyFraction);
  }
  // The extra entry marks the end of the cycle, so curStep + 1 is a valid index for the last step
  // too. It takes the period itself, free of the rounding in the summed fractions.
  stepTable[static_cast<size_t>(numSteps)].stepStart = period;
}

// Changes take effect here at once, and evaluate only finds the step for the current time.
void SoTimeCounter::inputChanged(SoField *whichInput) {
  const SbTime now = timeIn.getValue();
  SbBool outputOn = FALSE;
  SbBool syncOn = (pendingChanges & SYNC) != 0;

  if (whichInput == &min || whichInput == &max || whichInput == &step || whichInput == &frequency ||
      whichInput == &duty) {
    pendingChanges |= REBUILD;
  } else if (whichInput == &reset) {
    pendingChanges |= RESET;
  } else if (whichInput == &syncIn) {
    pendingChanges |= SYNC;
    syncOn = TRUE;
  } else if (whichInput == &on) {
    // A touch of on that does not change the running state is ignored; otherwise a second
    // switch-off would overwrite stopOffset with a later time.
    if (!on.getValue() && !stopped) {
      pendingChanges |= SWITCH_OFF;
      pendingChanges &= ~SWITCH_ON;
    } else if (on.getValue() && stopped) {
      pendingChanges |= SWITCH_ON;
      pendingChanges &= ~SWITCH_OFF;
    }
  } else if (whichInput == &timeIn) {
    if (on.getValue() && !stepTable.empty() && curStep >= 0 && curStep < numSteps) {
      const SbTime t = now - cycleStart;
      // Most of the clock's ticks fall inside the current step and need no output. The second test
      // catches a time before the step, as when the clock is set back.
      if (t >= stepTable[static_cast<size_t>(curStep) + 1].stepStart ||
          t < stepTable[static_cast<size_t>(curStep)].stepStart) {
        outputOn = TRUE;                                                            // the value is due to change
        if (t > stepTable[static_cast<size_t>(numSteps)].stepStart) syncOn = TRUE;  // a cycle ended
      }
    }
  }

  if (pendingChanges != 0) outputOn = TRUE;
  output.enable(outputOn);
  syncOut.enable(syncOn);

  // The order matters: the steps below read the table and numSteps, and a reset after a sync
  // overrides its starting step.
  if (pendingChanges & REBUILD) buildTable();
  if (pendingChanges & SYNC) {
    curStep = 0;
    cycleStart = now;
    stopOffset = SbTime::zero();
  }
  if (pendingChanges & RESET) {
    // With values 0, 3, 6 and 9, a reset to 7 gives 7 / 3 = step 2, value 6. A reset to 20 is held
    // at the last step, value 9.
    curStep = (reset.getValue() - stepTable[0].value) / stepOf(step);
    if (curStep < 0) curStep = 0;
    if (curStep >= numSteps) curStep = numSteps - 1;
    // Places now at the start of the chosen step. stopOffset gets the same position, so a stopped
    // counter goes on from there when switched on.
    cycleStart = now - stepTable[static_cast<size_t>(curStep)].stepStart;
    stopOffset = stepTable[static_cast<size_t>(curStep)].stepStart;
  }
  if (pendingChanges & SWITCH_OFF) {
    stopOffset = now - cycleStart;
    stopped = TRUE;
  }
  if (pendingChanges & SWITCH_ON) {
    // Time spent off is left out: stopped 0.3 s into a cycle and switched on at 100 s, the cycle
    // counts as begun at 99.7 s.
    cycleStart = now - stopOffset;
    stopped = FALSE;
  }
  pendingChanges = 0;
}

void SoTimeCounter::wrapCycle(const SbTime &now) {
  // Whole periods at once, then at most a step either way for rounding.
  const double p = seconds(period);
  const double behind = seconds(now - cycleStart);
  if (behind >= p || -behind > p) {
    // With a period of 1 s, 3.4 s behind moves the start on by 3 and leaves 0.4 s. For a clock set
    // back, -2.5 s rounds down to -3 and leaves 0.5 s.
    const double k = std::floor(behind / p);
    cycleStart += period * k;
  }
  for (int i = 0; i < 2 && now - cycleStart >= period; i++) cycleStart += period;
  for (int i = 0; i < 2 && cycleStart - now > period; i++) cycleStart -= period;
}

void SoTimeCounter::evaluate() {
  // Read before any input changed: the table comes first.
  if (stepTable.empty()) {
    buildTable();
    // SYNC stays pending, so the first input change still sets the start of the cycle.
    pendingChanges &= ~REBUILD;
  }
  if (curStep < 0) curStep = 0;
  const SbTime now = timeIn.getValue();
  // While stopped or without a valid cycle, curStep keeps its place, and a reset can still move
  // it.
  if (!stopped && cycling) {
    wrapCycle(now);
    const SbTime t = now - cycleStart;
    curStep = 0;
    // Searching from the end finds the last step already begun. A step with share 0 starts
    // together with the next one and is passed over; a time before step 1 leaves step 0.
    for (int i = numSteps - 1; i >= 1; i--) {
      if (stepTable[static_cast<size_t>(i)].stepStart <= t) {
        curStep = i;
        break;
      }
    }
  }
  // The cast loses nothing, since table values lie between min and max, which are shorts
  // themselves.
  const short value = static_cast<short>(stepTable[static_cast<size_t>(curStep)].value);
  SO_ENGINE_OUTPUT(output, SoSFShort, setValue(value));
}
