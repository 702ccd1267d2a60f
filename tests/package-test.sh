#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, unpacks it into a scratch root and
# runs the program from there; then lets lintian check the package and fails on any error it finds.
#
#   package-test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package-test: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$work"/out/*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
echo "package-test: built $(basename "$deb")"

# The dependencies come from the libraries the program links.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* ]] || fail "Depends lacks the C library: '$depends'"

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/qvx32w usr/share/man/man1/qvx32w.1.gz usr/share/applications/qvx32w.desktop \
  usr/share/icons/hicolor/scalable/apps/qvx32w.svg usr/share/mime/packages/qvx32w.xml \
  usr/share/doc/qvx32w/copyright usr/share/doc/qvx32w/changelog.gz; do
  [[ -f $root/$file ]] || fail "the package lacks /$file"
done

# The installed program runs and tells its usage and the version it was built as.
# (Read whole first: grep -q would stop reading early and the program end on a broken pipe.)
help=$("$root/usr/bin/qvx32w" --help)
grep -q '^Syntax:' <<<"$help" || fail "qvx32w --help shows no usage text"
shown=$("$root/usr/bin/qvx32w" --version)
[[ $shown == "qvx32w $version" ]] || fail "qvx32w --version printed '$shown', not 'qvx32w $version'"

# The desktop entry opens the archive type the package declares, with the icon it installs.
desktop=$root/usr/share/applications/qvx32w.desktop
mime_type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$root/usr/share/mime/packages/qvx32w.xml")
grep -qx "MimeType=$mime_type;" "$desktop" || fail "the desktop entry does not open $mime_type"
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no icon named '$icon'"
# The MIME type is known by the extension *.qvx and by nothing else: no other glob, no magic.
mkdir -p "$work/mime/packages"
cp "$root/usr/share/mime/packages/qvx32w.xml" "$work/mime/packages/"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "the MIME type does not load"
globs=$(grep -F "$mime_type" "$work/mime/globs2" | cut -d: -f2- || true)
[[ $globs == "$mime_type:*.qvx" ]] || fail "the MIME type is matched by '$globs', not by *.qvx alone"
! grep -qF "$mime_type" "$work/mime/magic" || fail "the MIME type is matched by content"
# The manual page reads without complaints.
if command -v man >/dev/null; then
  warnings=$(man --warnings -l "$root/usr/share/man/man1/qvx32w.1.gz" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "the manual page has faults: $warnings"
fi

command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
lintian --allow-root --fail-on error "$deb" || fail "lintian reports errors"
echo "package-test: lintian reports no errors"
