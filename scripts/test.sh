#!/usr/bin/env bash
# Sets up the machine, builds the developer configuration (ASan, UBSan, warnings as errors) and runs
# every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
