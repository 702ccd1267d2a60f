#!/usr/bin/env bash
# Saves pictures of the main window listing an archive and of the Options window into docs/, made
# headless by the screenshot tests of the window front end. Needs a build with QVX_GUI on, by
# default build/dev.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
cmake --build "$build" --target ui_tests
QT_QPA_PLATFORM=offscreen QVX_SCREENSHOT_DIR="$PWD/docs" \
  "$build/tests/ui_tests" --gtest_filter='UiScreenshotTest.*'
ls -l docs/qvx32w-main.png docs/qvx32w-options.png
