#!/usr/bin/env bash
# Runs a Windows program of the build under Wine: the build's CMAKE_CROSSCOMPILING_EMULATOR.
#
#   run.sh [--keeper KEEPER.exe] PROGRAM.exe ARGUMENTS...
#
# Every run shares one Wine session (wine-session.sh), prepared on first use: a prefix, a wine
# server that stays up, and, when given, the keeper program holding Wine's desktop open, without
# which MessageBeep makes runs wait for the desktop to start and stop.
#
# Wine's output goes to files, not into the caller's pipe (which makes each run take seconds), and
# is copied out afterwards, each stream to its own unless the caller sends both to one place. The
# exit status is the program's.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/wine-session.sh
. "$here/wine-session.sh"
keeper=""
if [ "${1:-}" = "--keeper" ]; then
  keeper=$2
  shift 2
fi
wine_session_start "$keeper" || exit 125

out=$(mktemp "$WINEPREFIX/.qvx-out.XXXXXX")
err=$(mktemp "$WINEPREFIX/.qvx-err.XXXXXX")
if [ /proc/self/fd/1 -ef /proc/self/fd/2 ]; then
  # The caller takes both streams together: one file keeps the order in which lines came.
  wine "$@" >"$out" 2>&1 </dev/null
else
  wine "$@" >"$out" 2>"$err" </dev/null
fi
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
