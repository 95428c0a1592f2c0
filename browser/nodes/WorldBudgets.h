#ifndef GLIMMORA_WORLDBUDGETS_H
#define GLIMMORA_WORLDBUDGETS_H

// What one world may cost the browser, each figure with what it bounds.
namespace WorldBudgets {

// Drawing: the processor time one render of the world may take (seconds).
// A render that runs past it is ended through the render action's abort
// callback and not shown, and the world is drawn again at lower detail
// from the event loop; so no redraw holds the loop for much longer than
// this, however much the world overdraws. A world that cannot be drawn
// within it even at the lowest detail is not drawn (the window shows its
// background) until something changes. It is also the whole budget of one
// wireframe timing test (its eight renders together) and of one highlight
// overdraw.
constexpr double kRenderSeconds = 0.25;

}  // namespace WorldBudgets

#endif
