#ifndef GLIMMORA_NODES_PROPERTYRULES_H
#define GLIMMORA_NODES_PROPERTYRULES_H

// What the property nodes share (internal to the toolkit, not installed).

// The rule for handing a list field to an element: a field marked
// ignored, and an empty list, change nothing; otherwise the element takes
// the count and the values (without copying them).
template <class Field, class Set>
inline void soSetListField(const Field &field, Set set) {
  if (field.isIgnored() || field.getNum() == 0) return;
  set(field.getNum(), field.getValues(0));
}

// A traversal in which the node does what one of its own operations does.
#define SO_NODE_RUN_METHOD(className, method, actionClass, run) \
  void className::method(actionClass *action) { run(action); }

#endif
