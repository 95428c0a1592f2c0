// The list of map descriptions a tessellator knows; lookups return the
// first description of a type.
#ifndef KRVGL_NURBS_MAPLIST_H
#define KRVGL_NURBS_MAPLIST_H

#include "Mapdesc.h"
#include "Pool.h"

namespace krvnurbs {

class Backend;

class Maplist {
public:
    explicit Maplist(Backend &backend);
    ~Maplist();
    void initialize();
    void define(long type, int rational, int ncoords);
    void add(long type, int rational, int ncoords);
    void remove(Mapdesc *m);
    void freeMaps();
    Mapdesc *find(long type) const;
    Mapdesc *locate(long type) const { return find(type); }

private:
    Pool mapdescPool;
    Mapdesc *maps = nullptr;
    Mapdesc **lastLink;
    Backend &backend;
};

} // namespace krvnurbs

#endif
