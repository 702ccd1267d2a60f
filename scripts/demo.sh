#!/usr/bin/env bash
# Sets up the machine, builds the release configuration and runs qvx32w on an example: archives a
# folder, lists the archive, extracts it elsewhere and compares the result with the original.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release --target qvx32w
qvx=$PWD/build/release/app/qvx32w

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/example/docs"
cp README.md CMakeLists.txt "$work/example/"
cp engine/*.h "$work/example/docs/"
cd "$work"

echo "== qvx32w a -m demo example/*.*"
"$qvx" a -m demo 'example/*.*'
echo "== qvx32w l demo"
"$qvx" l demo
echo "== qvx32w x demo restored"
"$qvx" x demo restored
diff -r example "restored$work/example"
echo "== the extracted tree is identical to the original"
