#!/bin/sh
# Plays an outside WWW browser ("netscape" or "xmosaic", by the name it is
# run under) for the tests.
#   RECORDER_LOG            file that receives one line per run: the name
#                           and every argument in brackets, then "pid N"
#   RECORDER_REMOTE_STATUS  exit status of a "-remote" run (default 0)
# Started without "-remote" it stays up (at most 60 s, or until killed) and,
# on SIGUSR1, appends the contents of /tmp/Mosaic.<its pid> to the log. The
# signal is caught before the run's line is logged, so a test that has seen
# the line may signal it at once.
log=${RECORDER_LOG:-/dev/null}
name=${0##*/}
trap 'cat "/tmp/Mosaic.$$" >> "$log"' USR1
{
  printf '%s' "$name"
  for a in "$@"; do printf ' [%s]' "$a"; done
  printf ' pid %s\n' "$$"
} >> "$log"
if [ "$1" = "-remote" ]; then
  exit "${RECORDER_REMOTE_STATUS:-0}"
fi
i=0
while [ $i -lt 600 ]; do
  sleep 0.1
  i=$((i + 1))
done
exit 0
