#!/usr/bin/env bash
# Times qvx32w on a benchmark corpus (see the shared make-corpus.sh) beside zip/unzip at their
# default level, as whole commands, and prints one line per command: seconds and archive bytes.
#
#   bench/archive-bench.sh QVX32W CORPUS_DIR [WORK_DIR]
#
# Each command runs RUNS times (default 3) on a fresh output; the best time is shown.
set -euo pipefail
qvx=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
corpus=$(cd "$2" && pwd)
work=${3:-$(mktemp -d)}
runs=${RUNS:-3}
mkdir -p "$work"

best_of() {
  local best="" start end t
  for _ in $(seq "$runs"); do
    eval "$PREPARE"
    start=$(date +%s.%N)
    eval "$1" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  printf '%s' "$best"
}

report() { printf '%-22s %8.2f s  %12s bytes\n' "$1" "$2" "${3:-}"; }

cd "$corpus"
for level in f d m; do
  PREPARE="rm -f '$work/a-$level.qvx'"
  t=$(best_of "'$qvx' a -$level '$work/a-$level' '*.*'")
  report "qvx32w a -$level" "$t" "$(stat -c %s "$work/a-$level.qvx")"
done
PREPARE="rm -f '$work/z.zip'"
t=$(best_of "zip -q -r -6 '$work/z.zip' .")
report "zip -6" "$t" "$(stat -c %s "$work/z.zip")"

PREPARE=":"
report "qvx32w l" "$(best_of "'$qvx' l '$work/a-d'")"
report "unzip -l" "$(best_of "unzip -l '$work/z.zip'")"

PREPARE="rm -rf '$work/out'"
report "qvx32w x" "$(best_of "'$qvx' x '$work/a-d' '$work/out'")"
report "unzip" "$(best_of "unzip -q '$work/z.zip' -d '$work/out'")"
