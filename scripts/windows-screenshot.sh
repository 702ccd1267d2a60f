#!/usr/bin/env bash
# Saves a picture of the Windows program's main window listing an archive into
# docs/qvx32w-windows-main.png. qvx32w.exe runs under Wine on a virtual X server (xvfb-run) with a
# window manager (openbox) that draws the title bar; the window is found by its title (xwininfo)
# and taken with its frame by ImageMagick. Needs the Windows build, by default build/windows.
set -u
cd "$(dirname "$0")/.."
build=${1:-build/windows}
if [ -z "${QVX_UNDER_XVFB:-}" ]; then
  cmake --build "$build" --target qvx32w || exit 1
  QVX_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi
exe=$PWD/$build/app/qvx32w.exe
picture=$PWD/docs/qvx32w-windows-main.png

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/qvx32w-wine-picture.XXXXXX")
export WINEPREFIX
# shellcheck source=tests/wine/wine-session.sh
. tests/wine/wine-session.sh
openbox >/dev/null 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null; wine_session_end' EXIT
wine_session_start || exit 1

# The archive lives on drive C: of the session, so the title shows a short Windows path.
work=$WINEPREFIX/drive_c/Archives
mkdir -p "$work/docs" && cd "$work" || exit 1
head -c 4000 /dev/zero | tr '\0' r >docs/README.md
for _ in $(seq 1 56); do echo 'Archive notes: what is kept where, and why.'; done >docs/notes.txt
head -c 6000 /dev/urandom >docs/photo.raw
wine "$exe" b example.qvx 'docs\*.*' >/dev/null 2>&1 || exit 1
wine "$exe" --open example.qvx >/dev/null 2>&1 &

title='QVX32 Windows | C:\Archives\example.qvx'
for _ in $(seq 1 60); do
  if xwininfo -name "$title" >/dev/null 2>&1; then break; fi
  sleep 1
done
sleep 2  # the window paints its rows
window=$(xwininfo -name "$title" | awk '/Window id:/ {print $4}')
if [ -z "$window" ]; then
  echo "windows-screenshot.sh: the main window did not show" >&2
  exit 1
fi
import -frame -window "$window" "$picture" || exit 1
echo "saved $picture"
