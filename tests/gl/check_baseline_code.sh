#!/usr/bin/env bash
# Fails when a function of the GL's baseline code holds an instruction a
# processor of the build's baseline (x86-64 without AVX) may not have: any
# VEX- or EVEX-encoded instruction (AVX, AVX2, FMA, AVX-512 and their mask
# instructions) or a BMI1/BMI2/LZCNT one.  Only the twins compiled for AVX2
# (__GL_WIDE_CODE, gnu::target) may hold them: the functions named ...Wide,
# members of a class named Wide, and ...Avx (a function, or a scope it is
# in, whose name ends so).  The inline assembly of widevec.h is accepted
# by any compiler wherever it is inlined, so only the built objects tell.
#   check_baseline_code.sh [-l LIST] [OBJECT...]
# LIST names one object a line (the build writes krvgl's).  Prints each
# baseline function holding such an instruction, with the first one found.
# (tzcnt is reported too: it is also how `rep bsf` disassembles, which any
# processor runs; such a function is better written so that it holds
# neither.)
set -euo pipefail
objects=()
while [ $# -gt 0 ]; do
  case "$1" in
    -l) [ $# -ge 2 ] || { echo "$0: -l needs a file" >&2; exit 2; }
        while IFS= read -r line; do
          [ -n "$line" ] && objects+=("$line")
        done <"$2"
        shift 2 ;;
    *) objects+=("$1"); shift ;;
  esac
done
[ ${#objects[@]} -gt 0 ] || { echo "$0: no objects to check" >&2; exit 2; }
command -v objdump >/dev/null || { echo "$0: objdump (binutils) is needed" >&2; exit 2; }

status=0
checked=0
for obj in "${objects[@]}"; do
  if [ ! -f "$obj" ]; then
    echo "$obj: missing (build the library first)"
    status=1
    continue
  fi
  checked=$((checked + 1))
  # AT&T syntax, no raw bytes: "  addr:<tab>mnemonic operands".
  # (grep keeps the function labels and the candidate instructions only:
  # the disassembly is long, and awk would read every line of it.)
  if ! out=$(objdump -d -C --no-show-raw-insn "$obj" |
             { grep -E $'^[0-9a-f]+ <|:\t(\{[a-z0-9]+\} )?(v|k|andn|bextr|bls|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|tzcnt|lzcnt)' || true; } |
             awk -v obj="$obj" '
    # The scopes and name of a demangled function without its return type,
    # template arguments, parameters and clone suffixes.
    function bare(n,    out, depth, i, c, k) {
      gsub(/\(anonymous namespace\)/, "anon", n)
      gsub(/ \[clone [^]]*\]/, "", n)
      gsub(/operator(\(\)|\[\]|<=>|<<=|>>=|<<|>>|<=|>=|->\*|->|&&|\|\||[-+*\/%^&|~!=<>,]=?)/, "operatorX", n)
      out = ""; depth = 0
      for (i = 1; i <= length(n); i++) {
        c = substr(n, i, 1)
        if (c == "<" || c == "(" || c == "{" || c == "[") { depth++; continue }
        if (c == ">" || c == ")" || c == "}" || c == "]") { depth--; continue }
        if (depth == 0) out = out c
      }
      k = split(out, words, " ")
      return k ? words[k] : out
    }
    function isTwin(n,    parts, k, i) {
      k = split(bare(n), parts, "::")
      for (i = 1; i <= k; i++) {
        if (parts[i] ~ /(Wide|Avx)$/) return 1
      }
      return 0
    }
    /^[0-9a-f]+ <.*>:$/ {
      fn = $0
      sub(/^[0-9a-f]+ </, "", fn)
      sub(/>:$/, "", fn)
      twin = isTwin(fn)
      next
    }
    /^ *[0-9a-f]+:\t/ {
      if (twin || fn == "") next
      m = $2
      if (m ~ /^\{/) m = $3        # {vex} and the like
      if ((m ~ /^v/ && m !~ /^(verr|verw|vm(call|launch|resume|xon|xoff|read|write|ptrld|ptrst|clear|func|run|load|save|mcall))$/) ||
          m ~ /^k(add|and|andn|mov|not|or|ortest|shiftl|shiftr|test|unpck|xnor|xor)[bwdq]?/ ||
          m ~ /^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|tzcnt|lzcnt)[lqw]?$/) {
        if (!(fn in seen)) {
          seen[fn] = 1
          printf "%s: %s: %s\n", obj, fn, m
        }
        bad = 1
      }
    }
    END { exit bad ? 1 : 0 }'); then
    printf '%s\n' "$out"
    status=1
  fi
done
if [ $status -eq 0 ]; then
  echo "checked $checked objects: no AVX, FMA or BMI instruction outside the AVX2 twins"
else
  echo "AVX, FMA or BMI instructions in baseline code (above); only functions named ...Wide" \
       "(or in a scope so named) and compiled for __GL_WIDE_CODE may hold them"
fi
exit $status
