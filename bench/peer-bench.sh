#!/usr/bin/env bash
# Times qvx32w against zip, unzip, pigz and bsdtar on the same corpora, as paired whole-process
# runs, and prints one table row per comparison: median seconds of each side, the ratio (the peer's
# time over qvx32w's; above 1 means qvx32w is faster), the sizes of the archives made and the peak
# resident memory of each side.
#
#   bench/peer-bench.sh QVX32W [CORPUS ...]
#
# CORPUS names a directory under $CORPUS_ROOT (default /tmp/qvx-bench/corpus). The corpora mixed,
# small and big are made there by make-corpus.sh ($MAKE_CORPUS, default ../shared/bench beside the
# repository) when one of them is missing; any other name must already be a directory of files
# (a small one is handy while developing). Default corpora: mixed small big.
#
# RUNS pairs per comparison (default 3). Within a pair the two sides alternate which runs first.
# WORK_DIR (default /tmp/qvx-bench/work) holds the archives and extractions; it needs about three
# times the corpus size. The peers come from Debian packages, installed when missing.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
qvx=$(cd "$(dirname "${1:?usage: bench/peer-bench.sh QVX32W [CORPUS ...]}")" && pwd)/$(basename "$1")
shift
corpora=("$@")
((${#corpora[@]} > 0)) || corpora=(mixed small big)
root=${CORPUS_ROOT:-/tmp/qvx-bench/corpus}
work=${WORK_DIR:-/tmp/qvx-bench/work}
runs=${RUNS:-3}
make_corpus=${MAKE_CORPUS:-$repo/../shared/bench/make-corpus.sh}

install_peers() {
  local missing=() tool
  for tool in zip unzip 7z bsdtar pigz /usr/bin/time; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  ((${#missing[@]} == 0)) && return
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  echo "installing the peers (missing: ${missing[*]})" >&2
  "${sudo_cmd[@]}" apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
    zip unzip p7zip-full libarchive-tools pigz time >&2
}

ensure_corpus() {
  local name=$1
  [[ -d $root/$name ]] && return
  case $name in
    mixed | small | big) "$make_corpus" "$root" >&2 ;;
    *) echo "no corpus $root/$name" >&2 && exit 2 ;;
  esac
}

# run_timed PREPARE COMMAND -> "seconds peak_kib"; PREPARE runs untimed first.
run_timed() {
  sh -c "$1"
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$work/time.txt" sh -c "$2" >/dev/null 2>&1 || {
    echo "failed: $2" >&2
    exit 1
  }
  end=$(date +%s.%N)
  printf '%s %s\n' "$(echo "$end - $start" | bc)" "$(tail -n 1 "$work/time.txt")"
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# compare LABEL PREPARE_A COMMAND_A SIZE_A PREPARE_B COMMAND_B SIZE_B: paired runs, one table row.
# SIZE_x is a file whose size is shown (empty: none).
compare() {
  local label=$1 prep_a=$2 cmd_a=$3 size_a=$4 prep_b=$5 cmd_b=$6 size_b=$7 i
  local ta=() tb=() ma=() mb=() a b
  for ((i = 1; i <= runs; i++)); do
    if ((i % 2)); then
      a=$(run_timed "$prep_a" "$cmd_a")
      b=$(run_timed "$prep_b" "$cmd_b")
    else
      b=$(run_timed "$prep_b" "$cmd_b")
      a=$(run_timed "$prep_a" "$cmd_a")
    fi
    ta+=("${a% *}") ma+=("${a#* }") tb+=("${b% *}") mb+=("${b#* }")
  done
  local med_a med_b peak_a peak_b
  med_a=$(printf '%s\n' "${ta[@]}" | median)
  med_b=$(printf '%s\n' "${tb[@]}" | median)
  peak_a=$(printf '%s\n' "${ma[@]}" | sort -g | tail -n 1)
  peak_b=$(printf '%s\n' "${mb[@]}" | sort -g | tail -n 1)
  local bytes_a=- bytes_b=-
  [[ -n $size_a ]] && bytes_a=$(stat -c %s "$size_a")
  [[ -n $size_b ]] && bytes_b=$(stat -c %s "$size_b")
  printf '| %s | %s | %.2f s | %.2f s | %.2f× | %s | %s | %d MB | %d MB |\n' "$corpus" "$label" \
    "$med_a" "$med_b" "$(echo "$med_b / $med_a" | bc -l)" "$bytes_a" "$bytes_b" \
    $((peak_a / 1024)) $((peak_b / 1024))
}

install_peers
mkdir -p "$work"
echo "qvx32w: $qvx; $runs alternated pairs per row; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo '| corpus | comparison (qvx32w vs peer) | qvx32w | peer | ratio | qvx32w bytes | peer bytes | qvx32w peak | peer peak |'
echo '|---|---|---|---|---|---|---|---|---|'
for corpus in "${corpora[@]}"; do
  ensure_corpus "$corpus"
  c=$root/$corpus
  w=$work/$corpus
  rm -rf "$w" && mkdir -p "$w"
  q="'$qvx'"

  compare "a vs zip -r -6" \
    "rm -f $w/a.qvx" "cd $c && exec $q a $w/a '*.*'" "$w/a.qvx" \
    "rm -f $w/z.zip" "cd $c && exec zip -r -q -6 $w/z.zip ." "$w/z.zip"
  compare "a vs tar, pigz -6 -p 2" \
    "rm -f $w/a.qvx" "cd $c && exec $q a $w/a '*.*'" "$w/a.qvx" \
    "rm -f $w/p.tgz" "cd $c && tar cf - . | pigz -6 -p 2 > $w/p.tgz" "$w/p.tgz"
  compare "x vs bsdtar -xf" \
    "rm -rf $w/out && mkdir $w/out" "exec $q x $w/a $w/out" "" \
    "rm -rf $w/out && mkdir $w/out" "exec bsdtar -xf $w/z.zip -C $w/out" ""
  compare "l -i vs unzip -l" \
    ":" "exec $q l -i $w/a" "" \
    ":" "exec unzip -l $w/z.zip" ""
  # One small file added to the whole archive: each side rewrites or updates its own archive.
  printf 'one more file\n' >"$w/one-more.txt"
  compare "adding one file: a vs zip" \
    "cp $w/a.qvx $w/b.qvx" "cd $w && exec $q a b one-more.txt" "$w/b.qvx" \
    "cp $w/z.zip $w/y.zip" "cd $w && exec zip -q y.zip one-more.txt" "$w/y.zip"
  rm -rf "$w/out"
done
