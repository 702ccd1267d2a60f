# shellcheck shell=bash
# One Wine session for the tests of the Windows build, sourced by run.sh and by scripts/test.sh.
#
#   wine_session_start [KEEPER.exe]   prepares the session once (later calls find it ready)
#   wine_session_end                  ends its programs and removes the prefix
#
# The session lives in $WINEPREFIX; when that is unset, in a directory of its own under the
# temporary directory, created fresh. Wine prints nothing of its own (WINEDEBUG=-all), does not
# offer to install Mono or Gecko, and starts no debugger for a program that crashes (which would
# wait for ever): the program ends and the test fails. Drive Q: is mapped to a directory on another
# file system (/dev/shm) where there is one, so that moves across drives are really across file
# systems; its name is given to the programs as QVX_OTHER_DRIVE. The temporary directory is inside
# the prefix, on drive Z:.

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/qvx32w-wine-$(id -u)}"

wine_session_start() {
  local keeper=${1:-}
  mkdir -p "$WINEPREFIX" || return 1
  (
    # Two tests starting at once prepare the session one after the other. The programs started
    # here stay up, so they must not inherit the lock.
    flock 9
    if [ ! -e "$WINEPREFIX/.qvx-ready" ]; then
      wineboot -i >"$WINEPREFIX/.qvx-boot.log" 2>&1 </dev/null 9>&-
      wineserver -p 9>&-
      # Temporary files on the drive of the Unix directories the tests run in (Z:), as on a
      # Windows machine where they share drive C:. Stored paths have no drive, so a path stored
      # from a temporary directory names the same place only from the same drive.
      mkdir -p "$WINEPREFIX/temp"
      local temp
      temp=$(printf 'Z:%s' "$WINEPREFIX/temp" | sed 's|/|\\\\|g')
      printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Environment]\n"TEMP"="%s"\n"TMP"="%s"\n' \
        "$temp" "$temp" >"$WINEPREFIX/.qvx-temp.reg"
      wine regedit /S "$WINEPREFIX/.qvx-temp.reg" >/dev/null 2>&1 </dev/null 9>&-
      local other
      if other=$(mktemp -d /dev/shm/qvx32w-drive.XXXXXX 2>/dev/null); then
        ln -sfn "$other" "$WINEPREFIX/dosdevices/q:"
      fi
      touch "$WINEPREFIX/.qvx-ready"
    fi
    if [ -n "$keeper" ] && [ ! -e "$WINEPREFIX/.qvx-keeper" ]; then
      setsid wine "$keeper" >/dev/null 2>&1 </dev/null 9>&- &
      touch "$WINEPREFIX/.qvx-keeper"
    fi
  ) 9>"$WINEPREFIX/.qvx-lock"
  if [ -L "$WINEPREFIX/dosdevices/q:" ]; then
    export QVX_OTHER_DRIVE='Q:\'
  fi
}

wine_session_end() {
  [ -d "$WINEPREFIX" ] || return 0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  local other
  other=$(readlink "$WINEPREFIX/dosdevices/q:" 2>/dev/null) && rm -rf "$other"
  rm -rf "$WINEPREFIX"
}
