#ifndef GLIMMORA_SOXTCURSORS_H
#define GLIMMORA_SOXTCURSORS_H

// The viewers' cursor pictures: 24 x 24 X bitmaps (rows of three bytes,
// least significant bit leftmost), used as both source and mask.
enum { SO_XT_CURSOR_SIZE = 24 };

extern const unsigned char so_xt_curved_hand_bits[72];
extern const unsigned char so_xt_flat_hand_bits[72];
extern const unsigned char so_xt_pointing_hand_bits[72];
extern const unsigned char so_xt_target_bits[72];

#endif
