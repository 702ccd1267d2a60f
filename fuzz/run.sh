#!/usr/bin/env bash
# Runs a fuzz target (or every one, with "all") for the given number of seconds each, on the fuzz
# build (clang, libFuzzer, ASan and UBSan on every library), and records its figures in
# fuzz/figures.tsv: executions, coverage in edges (libFuzzer's "cov:") and the size of the corpus
# it reached. The working corpus grows in build/fuzz/corpus/TARGET from the seeds in
# fuzz/corpus/TARGET; inputs that break the target are written to build/fuzz/findings/TARGET/.
# Usage: fuzz/run.sh TARGET|all SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(archive_reader extraction split_header mask round_trip)
usage() {
  echo "usage: $0 $(IFS='|' && echo "${targets[*]}")|all SECONDS" >&2
  exit 3
}
[[ $# -eq 2 && $2 =~ ^[0-9]+$ ]] || usage
if [[ $1 == all ]]; then
  chosen=("${targets[@]}")
elif [[ " ${targets[*]} " == *" $1 "* ]]; then
  chosen=("$1")
else
  usage
fi
seconds=$2

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${chosen[@]/%/_fuzzer}" >/dev/null

figures=fuzz/figures.tsv
status=0
for target in "${chosen[@]}"; do
  corpus=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  log=build/fuzz/$target.log
  mkdir -p "$corpus" "$findings"
  # Scratch files of the targets go to memory when it can be had: rewrites flush to disk.
  tmp=${TMPDIR:-/tmp}
  [[ -d /dev/shm && -w /dev/shm ]] && tmp=/dev/shm
  run=0
  TMPDIR=$tmp ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || run=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  files=$(find "$corpus" -type f | wc -l)
  if [[ $run -ne 0 ]]; then
    echo "$target: the fuzzer stopped with status $run; see $log and $findings/" >&2
    status=1
    continue
  fi
  row=$(printf '%s\t%s\t%s\t%s\t%s' "$target" "$seconds" "${executions:-0}" "${edges:-0}" "$files")
  echo "$row"
  # The target's row replaces its old one; two runs at once take turns.
  (
    flock 9
    {
      printf 'target\tseconds\texecutions\tedges\tcorpus_files\n'
      {
        [[ -f $figures ]] && tail -n +2 "$figures" | awk -F'\t' -v t="$target" '$1 != t'
        echo "$row"
      } | sort -t$'\t' -k1,1
    } >"$figures.new"
    mv "$figures.new" "$figures"
  ) 9>build/fuzz/figures.lock
done
exit "$status"
