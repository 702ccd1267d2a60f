#!/usr/bin/env bash
# Runs a command transcript against the qvx32w executable and compares what it prints.
#
#   run-transcript.sh QVX32W TRANSCRIPT [--update]
#
# A transcript holds commands ("$ " lines, run by sh in a fresh empty directory with qvx32w on the
# PATH) each followed by what it must print: standard output and standard error together, then
# "[N]" when the exit status N is not 0. Lines beginning with "#" are comments. The directory's
# path is shown as $TMP. With --update the transcript is rewritten with what the commands printed.
set -u
qvx=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
transcript=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
update=${3:-}

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/run"
ln -s "$qvx" "$work/bin/qvx32w"
cd "$work/run" || exit 2
here=$(pwd)

expected=$work/expected
actual=$work/actual
: >"$expected"
: >"$actual"

command=""
run_command() {
  [ -n "$command" ] || return 0
  printf '$ %s\n' "$command" >>"$actual"
  local output status
  output=$(PATH="$work/bin:$PATH" sh -c "$command" 2>&1 </dev/null)
  status=$?
  if [ -n "$output" ]; then
    printf '%s\n' "$output" | sed "s|$here|\$TMP|g" >>"$actual"
  fi
  if [ "$status" -ne 0 ]; then
    echo "[$status]" >>"$actual"
  fi
}

while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    '#'*)
      run_command
      command=""
      printf '%s\n' "$line" >>"$actual"
      ;;
    '$ '*)
      run_command
      command=${line#'$ '}
      ;;
    *) ;;
  esac
  case "$line" in
    '#'*) ;;
    *) printf '%s\n' "$line" >>"$expected" ;;
  esac
done <"$transcript"
run_command

if [ "$update" = "--update" ]; then
  cp "$actual" "$transcript"
  exit 0
fi
grep -v '^#' "$actual" >"$work/actual-commands"
if ! diff -u "$expected" "$work/actual-commands"; then
  echo "transcript $(basename "$transcript") differs (- expected, + printed)"
  exit 1
fi
