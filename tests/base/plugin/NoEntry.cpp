// A shared object without any class initialisation entry point.
extern "C" int glimmoraNoEntryMarker() { return 42; }
