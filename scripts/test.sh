#!/usr/bin/env bash
# Sets up the machine, checks the formatting, builds the developer configuration (ASan, UBSan,
# warnings as errors) and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
