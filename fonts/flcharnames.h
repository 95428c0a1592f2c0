// Glyph names (with their leading '/') of the standard encodings, indexed by
// code - 32 for the codes 32 to 255; null where a code has no glyph.
#pragma once

extern const char *const __fl_charnames[224];
extern const char *const __fl_symbolnames[224];
extern const char *const __fl_dingbatnames[224];
