#ifndef GLIMMORA_REPLACEFILE_H
#define GLIMMORA_REPLACEFILE_H

// Writing a whole file of the user's (a saved world, the preferences) so
// that it is never left half written: the bytes go into a fresh file
// beside it (a name of its own in the same folder, the file's name
// shortened where it must be so that the fresh name fits the folder's
// longest name), which is written, flushed to the disk and closed, and
// only then renamed over the name. When any of that fails (a full disk, a
// file size limit) the fresh file is removed and whatever stood at the
// name keeps its bytes. A name that is a link is written through: the file
// it leads to is replaced, the link stays.
//
// A file that is there and may be written, in a folder where no new file
// may be made (or whose name this process may not take over: another
// user's file in a sticky folder), is written over in place instead, as
// an editor would: first the whole new length is made sure of (the file
// size limit; the disk's room taken before a byte of the old is touched,
// or where the file system cannot take it, the room the new bytes need
// beyond the blocks the old file holds, its holes included, found free;
// and the part past the old end written first, undone when it fails), and
// only then are the old bytes written over, cut to the new length and
// flushed to the disk. Only a failure in that last stage that no check
// could foresee (a disk that fails, another writer filling it meanwhile)
// leaves the file partly written, and the result says so.
#include <cstddef>

enum ReplaceFileStep {
  REPLACE_FILE_DONE = 0,    // the file at the name holds the bytes
  REPLACE_FILE_CREATING,    // no file could be made beside it
  REPLACE_FILE_WRITING,     // writing, flushing or closing failed
  REPLACE_FILE_RENAMING,    // the written file could not take the name
  REPLACE_FILE_NOT_REGULAR  // a directory, device, FIFO or socket is there
};

struct ReplaceFileResult {
  ReplaceFileStep step;
  int error;     // errno of the call that failed (0 when done)
  bool existed;  // a file was at the name
  bool inPlace;  // the file that was there was written over in place
  bool damaged;  // written in place and failed after its old bytes were
                 // touched: it is no longer what it was, nor whole
  bool ok() const { return step == REPLACE_FILE_DONE; }
  // Why it failed, for a person.
  const char *reason() const;
  // Whether the file at the name holds what it held before (a failure that
  // left it as it was).
  bool unchanged() const { return existed && !ok() && !damaged; }
};

// Replaces the file at path with size bytes of data. mode: the permission
// bits of the new file; REPLACE_FILE_KEEP_MODE: those of the file that is
// there, or, where none is, 0666 less the process's umask (as a file
// created by open). A file written in place keeps its own bits where mode
// cannot be given to it.
enum { REPLACE_FILE_KEEP_MODE = -1 };
ReplaceFileResult replaceFile(const char *path, const char *data, size_t size, int mode = REPLACE_FILE_KEEP_MODE);

// Tests only: called with the file descriptor and the byte count of each
// write; a value other than 0 makes the write fail with that errno (NULL:
// none).
extern int (*replaceFileWriteFault)(int fd, size_t count);
// Tests only: stand-ins for the file system a file is written in place
// on (NULL: none). replaceFileAllocateFault: called before the room is
// taken (fallocate); a value other than 0 makes it fail with that errno.
// replaceFileRoomFree: the bytes free on it (in place of fstatvfs's);
// negative: the file system's own figure.
extern int (*replaceFileAllocateFault)(int fd);
extern long long (*replaceFileRoomFree)(int fd);

#endif
