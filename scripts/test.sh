#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds, and runs every test (unit and end-to-end)
# through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
ctest --preset default "$@"
