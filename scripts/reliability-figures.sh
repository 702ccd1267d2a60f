#!/usr/bin/env bash
# Regenerates the figures of docs/reliability.md: runs the reliability tests of the developer build
# (fault sweep, killed runs, full disk, processes at once), collects the figures they leave in
# build/dev/reliability/, adds the fuzzers' figures from fuzz/figures.tsv when that file exists, and
# writes them between the markers of the page. Without the build it builds it first.
#   scripts/reliability-figures.sh            run the tests, then write the figures
#   scripts/reliability-figures.sh --collect  only write what the last test run left
set -euo pipefail
cd "$(dirname "$0")/.."

figures=build/dev/reliability
page=docs/reliability.md

if [[ "${1:-}" != "--collect" ]]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev
  rm -rf "$figures"
  ctest --preset dev -R 'FaultSweepTest|CrashTest|DiskFullTest|ConcurrencyTest'
fi

value() {  # value FILE FIGURE: the value of one figure, or "-" when it is not there
  awk -F'\t' -v key="$2" '$1 == key { print $2; found = 1 } END { if (!found) print "-" }' "$1" 2>/dev/null ||
    echo "-"
}

section() {
  local kinds=(open read write fsync rename unlink mkdir lock)
  echo "### Faults injected per operation"
  echo
  echo "Each figure counts the runs in which the nth call of that kind failed (once with EIO, once"
  echo "with ENOSPC, for every n up to the operation's own number of such calls)."
  echo
  local heading="| operation |" rule="|---|"
  for kind in "${kinds[@]}"; do
    heading+=" $kind |"
    rule+="---:|"
  done
  echo "$heading total |"
  echo "$rule---:|"
  local all=0
  for file in "$figures"/fault-sweep-*.tsv; do
    [[ -e "$file" ]] || continue
    local name
    name=$(basename "$file" .tsv)
    name=${name#fault-sweep-}
    local row="| ${name//-/ } |"
    for kind in "${kinds[@]}"; do row+=" $(value "$file" "$kind") |"; done
    local total
    total=$(value "$file" total)
    row+=" $total |"
    echo "$row"
    [[ "$total" == "-" ]] || all=$((all + total))
  done
  echo
  echo "Faults injected in all: $all."
  echo
  for part in "crash:Killed runs" "disk-full:Full disk" "concurrency:Processes at once"; do
    local file="$figures/${part%%:*}.tsv"
    echo "### ${part#*:}"
    echo
    if [[ -e "$file" ]]; then
      echo "| figure | value |"
      echo "|---|---:|"
      awk -F'\t' '{ printf "| %s | %s |\n", $1, $2 }' "$file"
    else
      echo "Not run (the full-disk test needs root to mount a tmpfs)."
    fi
    echo
  done
  echo "### Fuzzing"
  echo
  if [[ -e fuzz/figures.tsv ]]; then
    echo "| target | seconds | executions | edges | corpus files |"
    echo "|---|---:|---:|---:|---:|"
    awk -F'\t' '$1 != "target" && NF >= 5 { printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5 }' \
      fuzz/figures.tsv
  else
    echo "No fuzzing figures yet (fuzz/figures.tsv)."
  fi
}

generated=$(section)
awk -v generated="$generated" '
  /<!-- figures begin -->/ { print; print ""; print generated; skipping = 1; next }
  /<!-- figures end -->/ { skipping = 0 }
  !skipping { print }
' "$page" >"$page.new"
mv "$page.new" "$page"
echo "reliability-figures: $page updated"
