#!/usr/bin/env bash
# Runs a Windows program of the build that shows windows: under a virtual X server (xvfb-run), in
# a Wine session of its own started under that display, so that Wine's desktop has it.
#
#   with-display.sh KEEPER.exe PROGRAM.exe ARGUMENTS...
#
# Without xvfb-run, or when the server cannot start, it fails: a window test never passes without
# a display. The session's prefix is a fresh temporary directory, removed at the end. Wine's output
# goes to a file, not into the caller's pipe, and is copied out afterwards. The exit status is the
# program's.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${QVX_UNDER_XVFB:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "with-display.sh: xvfb-run is missing (Debian package xvfb)" >&2
    exit 1
  fi
  QVX_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/qvx32w-wine-display.XXXXXX")
export WINEPREFIX
# shellcheck source=tests/wine/wine-session.sh
. "$here/wine-session.sh"
trap wine_session_end EXIT
keeper=$1
shift
wine_session_start "$keeper" || exit 125

out=$(mktemp "$WINEPREFIX/.qvx-out.XXXXXX")
wine "$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
exit "$status"
