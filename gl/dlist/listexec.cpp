// Display-list execution: the execute table.  Minimal form: only the records
// the list manager writes itself (list calls, list base, error, no-op) have
// execute functions yet.
#include "dlist.h"

extern "C" {

// Each execute function gets a pointer just past the record's 4-byte opcode word and returns the
// number of operand bytes that follow it. executeRecord adds the 4 back to step to the next
// record, so a function returning 12 moves the replay on by 16 bytes. A wrong return value would
// make the replay read operand data as an opcode.
GLint __glle_CallList(const GLubyte *pc);
GLint __glle_CallLists(const GLubyte *pc);
GLint __glle_ListBase(const GLubyte *pc);

// Indexed directly by opcode, so position is meaning: the number opening each row is the opcode of
// its first entry, and inserting or dropping one entry shifts all those after it. In the last row,
// six nulls cover 184 to 189, which puts __glle_Error at 190 and __glle_Nop at 191. executeRecord
// checks the opcode against __GL_LIST_OPCODES before indexing, and reports a null entry as a bad
// opcode, just like one out of range.
__glListExecProc __glListExecTable[__GL_LIST_OPCODES] = {
    /*   0 */ __glle_CallList, __glle_CallLists, __glle_ListBase, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*   8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  16 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  24 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  32 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  40 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  48 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  56 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  64 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  72 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  80 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  88 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  96 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 104 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 112 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 120 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 128 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 136 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 144 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 152 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 160 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 168 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 176 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 184 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, __glle_Error, __glle_Nop,
};

} // extern "C"
