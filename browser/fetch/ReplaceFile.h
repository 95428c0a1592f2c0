#ifndef GLIMMORA_REPLACEFILE_H
#define GLIMMORA_REPLACEFILE_H

// Writing a whole file of the user's (a saved world, the preferences) so
// that it is never left half written: the bytes go into a fresh file
// beside it (mkstemp in the same folder), which is written, flushed to the
// disk and closed, and only then renamed over the name. When any of that
// fails (a full disk, a file size limit, a folder that cannot be written)
// the fresh file is removed and whatever stood at the name keeps its
// bytes. A name that is a link is written through: the file it leads to is
// replaced, the link stays.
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
  bool existed;  // a file was at the name (and is there still on failure)
  bool ok() const { return step == REPLACE_FILE_DONE; }
  // Why it failed, for a person.
  const char *reason() const;
};

// Replaces the file at path with size bytes of data. mode: the permission
// bits of the new file; REPLACE_FILE_KEEP_MODE: those of the file that is
// there, or, where none is, 0666 less the process's umask (as a file
// created by open).
enum { REPLACE_FILE_KEEP_MODE = -1 };
ReplaceFileResult replaceFile(const char *path, const char *data, size_t size, int mode = REPLACE_FILE_KEEP_MODE);

// Tests only: called with the file descriptor and the byte count of each
// write; a value other than 0 makes the write fail with that errno (NULL:
// none).
extern int (*replaceFileWriteFault)(int fd, size_t count);

#endif
