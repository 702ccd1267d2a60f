#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets (fuzz/corpus/TARGET/seed-*) from archives and split
# files that qvx32w itself writes. Inputs kept from fuzzing runs (regression-*) are left alone.
# Usage: fuzz/make-corpus.sh [QVX32W]   (default build/dev/app/qvx32w)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/dev/app/qvx32w}")
corpus=$PWD/fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The input byte of a number 0-255.
byte() { printf "\\$(printf '%03o' "$1")"; }
# Runs qvx32w; a status of 1 (something reported) is expected of some seeds.
qvx() { "$exe" "$@" >/dev/null || [[ $? -eq 1 ]]; }

mkdir -p src/sub/deep
printf 'hello\n' >src/a.txt
printf 'Hello again\n' >src/A.TXT
printf 'x' >src/sub/one-byte
: >src/sub/empty
for i in $(seq 1 60); do printf 'line %d of a text that repeats\n' "$i"; done >src/sub/deep/text.log
for i in $(seq 1 12); do printf '%s' "$i" | sha256sum; done >src/sub/hex.dat

qvx a nothing.qvx 'src/none*'
qvx a -m paths.qvx 'src/*.*'
qvx b -f flat.qvx 'src/*.*'
qvx a -d -psecret password.qvx src/a.txt
cp paths.qvx changed.qvx
qvx d changed.qvx 'src/sub/*.log'
qvx r changed.qvx src/a.txt 'renamed/b.txt'
# Renaming writes whatever name it is given: the way out of a destination an attacker would store.
cp flat.qvx climbing.qvx
qvx r climbing.qvx a.txt '../../climbed.txt'

target=$corpus/archive_reader
mkdir -p "$target"
for archive in nothing paths flat password changed climbing; do
  cp "$archive.qvx" "$target/seed-$archive.qvx"
done

# The extraction target takes a byte of switches (1 paths, 2 CRC check, 4 refresh, 8 behind "sub",
# 16 depth limit, 128 blank destination) before the archive.
target=$corpus/extraction
mkdir -p "$target"
while read -r switches archive; do
  { byte "$switches"; cat "$archive.qvx"; } >"$target/seed-$archive-$switches"
done <<'SEEDS'
1 paths
9 paths
129 paths
0 flat
3 password
1 changed
1 climbing
0 climbing
SEEDS

target=$corpus/split_header
mkdir -p "$target"
head -c 250 src/sub/deep/text.log >three.dat
qvx s -@100 three.dat
cp three.dat "$target/seed-three-pieces"
cp src/a.txt one.dat
qvx s one.dat
cp one.dat "$target/seed-one-piece"
cp paths.qvx "$target/seed-not-split"

# The mask target takes the key's length, the key, then the mask.
target=$corpus/mask
mkdir -p "$target"
n=0
while read -r key mask; do
  n=$((n + 1))
  { byte "${#key}"; printf '%s%s' "$key" "$mask"; } >"$target/seed-$n"
done <<'SEEDS'
\src\sub\deep\text.log *.log
\src\sub\deep\text.log \SRC\*\?EXT.LOG
a.txt *.*
readme *.*
qvx32pwdsecret *
\db\a.dbf a.dbf
src\a.txt s*\*a*.t?t
SEEDS

# The round-trip target takes a compression level (0-3), then per file a name selector, a
# two-byte little-endian length and the contents; the files come from the ones made above.
target=$corpus/round_trip
mkdir -p "$target"
record() { byte "$1"; local size; size=$(stat -c %s "$2"); byte $((size % 256)); byte $((size / 256)); cat "$2"; }
{ byte 2; record 0 src/a.txt; record 1 src/A.TXT; record 3 src/sub/deep/text.log; } >"$target/seed-cases"
{ byte 3; record 2 src/sub/hex.dat; record 9 src/sub/empty; record 2 src/sub/one-byte; } >"$target/seed-update"
{ byte 0; record 6 src/a.txt; record 10 src/sub/hex.dat; record 11 src/sub/one-byte; } >"$target/seed-names"
