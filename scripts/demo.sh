#!/usr/bin/env bash
# Sets up the machine, builds the release configuration and runs qvx32w on an example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release --target qvx32w
build/release/app/qvx32w --help
