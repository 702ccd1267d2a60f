#!/usr/bin/env bash
# Sets up the machine, checks the formatting, builds the developer configuration (ASan, UBSan,
# warnings as errors) and runs every test through CTest; then builds the 32-bit Windows program,
# runs its tests and transcripts under Wine, and checks that archives written by either program
# are read alike by the other.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
cmake --preset dev
cmake --build --preset dev
ctest --preset dev

# One fresh Wine session for the Windows build (its build lists the tests by running them) and its
# tests, ended however the run ends.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
# shellcheck source=tests/wine/wine-session.sh
. tests/wine/wine-session.sh
trap wine_session_end EXIT
cmake --preset windows
cmake --build --preset windows
ctest --preset windows
tests/cross-archive.sh build/dev/app/qvx32w build/windows/app/qvx32w.exe \
  build/windows/tests/wine_desktop_keeper.exe
