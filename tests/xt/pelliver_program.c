/* Stand-in for the help-card viewer: records its arguments and exits with
   a chosen status. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  const char *log = getenv("PELLIVER_LOG");
  const char *status = getenv("PELLIVER_STATUS");
  if (log != NULL) {
    FILE *f = fopen(log, "w");
    if (f == NULL) return 99;
    for (int i = 1; i < argc; i++) fprintf(f, "%s\n", argv[i]);
    fclose(f);
  }
  return status != NULL ? atoi(status) : 0;
}
