#ifndef GLIMMORA_REALTIME_H
#define GLIMMORA_REALTIME_H

// Asks for the global field "realTime" to be set to the time of day from
// the sensor queue, soon after the caller returns. The browser's viewers
// call it after every redraw and from pointer motion, which keeps their
// motion loop (a sensor on "realTime") stepping.
void updateRealTime();

#endif
