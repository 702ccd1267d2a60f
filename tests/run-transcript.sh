#!/usr/bin/env bash
# Runs a command transcript against the qvx32w executable and compares what it prints.
#
#   run-transcript.sh QVX32W TRANSCRIPT [--update]
#
# A transcript holds commands ("$ " lines, run by sh in a fresh empty directory with qvx32w on the
# PATH) each followed by what it must print: standard output and standard error together, then
# "[N]" when the exit status N is not 0. Lines beginning with "#" are comments. The directory's
# path is shown as $TMP. With --update the transcript is rewritten with what the commands printed.
#
# With QVX_EMULATOR set (the words that run a program of a cross build, such as the Windows build
# under Wine), qvx32w runs through it: every '/' in its arguments is passed as a backslash, as a
# Windows user types paths, carriage returns are left out of what it prints, and the directory's
# Windows name (Z:\tmp\... or \tmp\..., in any letter case) is shown as $TMP too.
set -u
qvx=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
transcript=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
update=${3:-}

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/run"
emulator=${QVX_EMULATOR:-}
if [ -n "$emulator" ]; then
  {
    echo '#!/usr/bin/env bash'
    echo 'args=()'
    echo 'for word in "$@"; do args+=("${word//\//\\}"); done'
    echo "exec $emulator \"$qvx\" \"\${args[@]}\""
  } >"$work/bin/qvx32w"
  chmod +x "$work/bin/qvx32w"
else
  ln -s "$qvx" "$work/bin/qvx32w"
fi
cd "$work/run" || exit 2
here=$(pwd)
# The same directory as a Windows program under Wine names it (stored paths leave out the drive),
# as a sed pattern.
windows_here=$(printf '%s' "$here" | sed 's|/|\\\\|g')

# What a command printed, with the directory shown as $TMP.
show() {
  if [ -n "$emulator" ]; then
    tr -d '\r' | sed "s|Z:$windows_here|\$TMP|gI; s|$windows_here|\$TMP|gI; s|$here|\$TMP|g"
  else
    sed "s|$here|\$TMP|g"
  fi
}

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
    printf '%s\n' "$output" | show >>"$actual"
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
