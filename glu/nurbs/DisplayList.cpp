/*
 * Records member function calls in a singly linked list and replays them in order on the owning
 * tessellator. append adds at the tail, and endList writes the null at which play and the
 * destructor stop.
 */
#include "DisplayList.h"

#include "NurbsTessellator.h"

namespace krvnurbs {

DisplayList::DisplayList(NurbsTessellator *owner)
    : dlnodePool(sizeof(RecordedCall), 1, "dlnodepool"), lastNode(&nodes), nt(owner)
{
}

DisplayList::~DisplayList()
{
    // Cleanup runs whether or not the list was played, so the tessellator must still be alive
    // here.
    for (RecordedCall *n = nodes; n; n = n->next) {
        if (n->cleanup) (nt->*(n->cleanup))(n->arg);
    }
}

void DisplayList::append(PFVS work, void *arg, PFVS cleanup)
{
    RecordedCall *node = poolNew<RecordedCall>(dlnodePool);
    node->work = work;
    node->arg = arg;
    node->cleanup = cleanup;
    *lastNode = node;
    lastNode = &node->next;
}

void DisplayList::endList()
{
    *lastNode = nullptr;
}

void DisplayList::play()
{
    for (RecordedCall *n = nodes; n; n = n->next) {
        if (n->work) (nt->*(n->work))(n->arg);
    }
}

} // namespace krvnurbs
