#ifndef GLIMMORA_REGULARFILE_H
#define GLIMMORA_REGULARFILE_H

// Reading a small file of the user's (the preferences, a SOCKS user list)
// that anything may stand in place of: the name is opened without
// blocking (a FIFO would wait for a writer for ever), only a regular file
// is read (a device such as /dev/zero never ends), and never more than a
// given number of bytes.
#include <cstddef>
#include <cstdio>

enum RegularFileResult {
  REGULAR_FILE_READ = 0,     // read: all of it, or its first maxBytes
  REGULAR_FILE_MISSING,      // no file of that name at all (not even a link)
  REGULAR_FILE_NOT_REGULAR,  // a directory, device, FIFO or socket: not read
  REGULAR_FILE_UNREADABLE    // anything else (no permission, a dangling
                             // link, a loop of links, a read error): errno
};

// A stream for reading the first maxBytes bytes of the file at path, read
// into memory at once (the file itself is closed again); NULL when the
// file was not read, result (when given) tells why.
FILE *openRegularFile(const char *path, size_t maxBytes, RegularFileResult *result = nullptr);

#endif
