#!/usr/bin/env bash
# Disassembly of the functions that hold the timed spans, with addresses
# taken out, so that two builds can be compared with diff: the same
# instruction sequences print the same text whatever moved around them.
# Jump and call targets keep their symbol and offset; data reached through
# %rip keeps the symbol objdump names.
# Usage: bench/span_disassembly.sh BINARY FUNCTION... > listing
# FUNCTION is a demangled name as objdump prints it, e.g.
# 'run_bytewise_test(std::ostream&)'.
set -euo pipefail
binary=$1
shift
for function in "$@"; do
  echo "== $function"
  objdump -d -C --no-show-raw-insn --no-addresses "$binary" |
    awk -v want="<$function>:" '
      /^<.*>:$/ { inside = ($0 == want); next }
      /^$/ { inside = 0 }
      inside' |
    sed -E 's/\b[0-9a-f]+ (<[^>]*>)/\1/g; s/-?0x[0-9a-f]+\(%rip\)/(%rip)/g; s/# [0-9a-f]+ (<[^>]*>)/# \1/'
done
