# Progress lines of the README's commands (scripts/run.sh, scripts/test.sh),
# sourced by them; everything goes to standard error.
#   phase TEXT               a line naming the phase that starts
#   build_tree KIND ARGS...  scripts/build.sh KIND ARGS... with its progress
# build_tree keeps the build's output in a file and shows ninja's [n/N]
# instead: on a terminal as one line that is rewritten, otherwise (a log,
# CI) as a line every few seconds. A build that fails prints its whole
# output, the compiler's errors with it, and build_tree fails.

progress_name=$(basename "$0")
progress_started=$SECONDS

# Minutes and seconds since the script began.
progress_clock() {
  local s=$((SECONDS - progress_started))
  printf '%d:%02d' $((s / 60)) $((s % 60))
}

phase() {
  echo "$progress_name: [$(progress_clock)] $*" >&2
}

build_tree() {
  local kind=$1
  local top dir log
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  case "$kind" in
    release) dir=build ;;
    sanitize) dir=build-sanitize ;;
    *) dir=build-$kind ;;
  esac
  log=$(mktemp "${TMPDIR:-/tmp}/glimmora-build.XXXXXX")
  phase "configuring $dir/ ($kind)"
  local status=0
  "$top/scripts/build.sh" "$@" 2>&1 | progress_filter "$dir" "$log" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    rm -f "$log"
    phase "building $dir/ failed (its output above)"
    return 1
  fi
  rm -f "$log"
  phase "built $dir/"
}

# Reads a build's output, keeps all of it in the file $2 and shows its
# progress on standard error: on a terminal the current step on one line,
# rewritten; otherwise the step reached, every few seconds while it moves
# (and at least every minute while one step takes long).
progress_filter() {
  local dir=$1 log=$2
  local every=5 tty=0 cols=80
  if [ -t 2 ]; then
    tty=1
    cols=$(tput cols 2>/dev/null || echo 80)
  fi
  local chunk line pending="" step="" shown="" last=$SECONDS rc
  : >"$log"
  while :; do
    # A line, or nothing new within the interval (a partial line read by
    # then is kept for the next).
    if IFS= read -r -t "$every" chunk; then
      line=$pending$chunk
      pending=""
      printf '%s\n' "$line" >>"$log"
      case "$line" in
        "["[0-9]*/[0-9]*"] "*)
          if [ -z "$step" ]; then
            [ "$tty" -eq 0 ] || printf '\r\033[K' >&2
            phase "building $dir/"
          fi
          step=${line%%] *}]
          if [ "$tty" -eq 1 ]; then
            line="  $line"
            printf '\r\033[K%s' "${line:0:$((cols - 1))}" >&2
          fi
          ;;
      esac
    else
      rc=$?
      pending+=$chunk
      if [ "$rc" -le 128 ]; then
        [ -z "$pending" ] || printf '%s\n' "$pending" >>"$log"
        break
      fi
    fi
    if [ "$tty" -eq 0 ] && [ -n "$step" ]; then
      local since=$((SECONDS - last))
      if { [ "$step" != "$shown" ] && [ "$since" -ge "$every" ]; } || [ "$since" -ge 60 ]; then
        echo "  $dir/ $step" >&2
        shown=$step
        last=$SECONDS
      fi
    fi
  done
  if [ "$tty" -eq 1 ] && [ -n "$step" ]; then printf '\r\033[K' >&2; fi
  return 0
}
