#ifndef GLIMMORA_SOLONGWORK_H
#define GLIMMORA_SOLONGWORK_H

#include <cstdint>

// Work that runs long inside one node (a shape's faces gathered, its
// normals generated) looks up every so many steps: an application that
// runs such work on a stack of its own a slice at a time sets a hook, which
// may switch the work out there and back in later (it returns when the
// work is to go on); it is called with the datum set with it. Without a
// hook a step costs a count.
class SoLongWork {
 public:
  typedef void Hook(void *data);
  static void setHook(Hook *h, void *data) {
    hook = h;
    hookData = data;
  }
  // Removes the hook set with data (one set with another datum stays).
  static void removeHook(void *data) {
    if (hookData == data) setHook(nullptr, nullptr);
  }
  // One step of a long loop, counted in the loop's own counter; every
  // STEPS steps the hook is called.
  static void step(uint32_t &count) {
    if ((++count & (STEPS - 1)) == 0 && hook != nullptr) (*hook)(hookData);
  }
  static constexpr uint32_t STEPS = 4096;

 private:
  static Hook *hook;
  static void *hookData;
};

#endif
