// A recording of definition calls that can be played back.
#ifndef KRVGL_NURBS_DISPLAYLIST_H
#define KRVGL_NURBS_DISPLAYLIST_H

#include "Pool.h"

namespace krvnurbs {

// Stores calls as a member function pointer, an argument and an optional cleanup. Calls are
// appended, the list is ended, and it can then be played repeatedly, since playing changes no
// node.
class NurbsTessellator;

typedef void (NurbsTessellator::*PFVS)(void *);

struct RecordedCall {
    PFVS work = nullptr;
    void *arg = nullptr;
    PFVS cleanup = nullptr;
    RecordedCall *next = nullptr;
};

class DisplayList {
public:
    explicit DisplayList(NurbsTessellator *owner);
    ~DisplayList();
    DisplayList(const DisplayList &) = delete;
    DisplayList &operator=(const DisplayList &) = delete;

    void append(PFVS work, void *arg, PFVS cleanup);
    void endList();
    void play();

private:
    RecordedCall *nodes = nullptr;
    Pool dlnodePool;
    // Address of the link to fill next: nodes itself while the list is empty, which is one reason
    // copying is disabled.
    RecordedCall **lastNode;
    NurbsTessellator *nt;
};

} // namespace krvnurbs

#endif
