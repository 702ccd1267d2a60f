#!/usr/bin/env bash
# Archives written by the Linux program and by the Windows program (under Wine) are read by the
# other one: each lists the other's archive exactly as its writer does (apart from the path
# separator), and extracts it byte for byte.
#
#   cross-archive.sh LINUX_QVX32W WINDOWS_QVX32W.exe [KEEPER.exe]
#
# The tree holds ASCII names in nested directories, an empty file and a large file, and every
# archive carries a password. The Windows program runs through tests/wine/run.sh (KEEPER.exe holds
# Wine's desktop open there).
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
keeper=${3:+--keeper $(realpath "$3")}
wine_run=$(cd "$(dirname "$0")" && pwd)/wine/run.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The Windows program, with paths typed the Windows way.
win() {
  local args=()
  for word in "$@"; do args+=("${word//\//\\}"); done
  # shellcheck disable=SC2086
  "$wine_run" $keeper "$windows" "${args[@]}"
}

mkdir -p src/docs/deeper src/data
printf 'alpha\n' >src/readme.txt
printf 'nested text\n' >src/docs/deeper/notes.txt
seq 1 2000 >src/docs/list.txt
: >src/data/empty.log
# A large file, part text that deflates and part random bytes that do not.
{ seq 1 2500000; head -c 8000000 /dev/urandom; } >src/data/large.bin

failures=0
check() {  # check WHAT COMMAND...: runs the command and reports a failure
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# Each program writes an archive of the tree.
"$linux" a -f -psecret linux.qvx 'src/*.*' >/dev/null
win a -f -psecret windows.qvx 'src/*.*' >/dev/null

for archive in linux windows; do
  "$linux" l -psecret $archive.qvx | sort >$archive.by-linux
  win l -psecret $archive.qvx | tr -d '\r' | tr '\\' '/' | sort >$archive.by-windows
  check "$archive archive: both programs list it alike" diff -u $archive.by-linux $archive.by-windows
  check "$archive archive lists every file" test "$(grep -c "$work/src/" $archive.by-linux)" -eq 5

  "$linux" x -psecret $archive.qvx out-linux-$archive >/dev/null
  win x -psecret $archive.qvx out-windows-$archive >/dev/null
  check "$archive archive: Linux extracts the tree" diff -r src "out-linux-$archive$work/src"
  check "$archive archive: Windows extracts the tree" diff -r src "out-windows-$archive$work/src"
done
# Either program's archive of the same files, written the same way, holds the same entries.
check "both archives list alike" diff -u <(cut -c1-40 linux.by-linux) <(cut -c1-40 windows.by-linux)

# A wrong password is refused by either program for either archive.
for archive in linux windows; do
  check "$archive archive: Linux refuses a wrong password" \
    sh -c "! '$linux' l -pwrong $archive.qvx >/dev/null 2>&1"
  check "$archive archive: Windows refuses a wrong password" \
    sh -c "! '$wine_run' $keeper '$windows' l -pwrong $archive.qvx >/dev/null 2>&1"
done

if ((failures > 0)); then
  echo "cross-archive: $failures checks failed"
  exit 1
fi
echo "cross-archive: archives agree both ways"
