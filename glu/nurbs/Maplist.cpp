/*
 * Keeps map descriptions in a singly linked list whose records live in a pool, appending through
 * lastLink, the address of the link to fill next, so that find meets the earlier of two equal
 * types first.
 */
#include "Maplist.h"

#include <cstdlib>

namespace krvnurbs {

Maplist::Maplist(Backend &b) : mapdescPool(sizeof(Mapdesc), 10, "mapdesc pool"), lastLink(&maps), backend(b) {}

Maplist::~Maplist()
{
    freeMaps();
}

void Maplist::initialize()
{
    freeMaps();
    define(TRIM_MAP_2D, 0, 2);
    define(TRIM_MAP_2D_RATIONAL, 1, 3);
}

void Maplist::define(long type, int rational, int ncoords)
{
    add(type, rational, ncoords);
}

void Maplist::add(long type, int rational, int ncoords)
{
    Mapdesc *m = poolNew<Mapdesc>(mapdescPool, type, rational, ncoords, backend);
    *lastLink = m;
    lastLink = &m->next;
}

void Maplist::remove(Mapdesc *m)
{
    for (Mapdesc **p = &maps; *p; p = &(*p)->next) {
        if (*p == m) {
            *p = m->next;
            // When m is the tail, lastLink points into m itself and has to move back before m is
            // freed.
            if (lastLink == &m->next) {
                lastLink = p;
            }
            poolDelete(mapdescPool, m);
            return;
        }
    }
    std::abort();
}

void Maplist::freeMaps()
{
    mapdescPool.clear();
    maps = nullptr;
    lastLink = &maps;
}

Mapdesc *Maplist::find(long type) const
{
    for (Mapdesc *m = maps; m; m = m->next) {
        if (m->getType() == type) {
            return m;
        }
    }
    return nullptr;
}

} // namespace krvnurbs
