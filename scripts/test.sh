#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds, and runs every test (unit and end-to-end)
# through CTest. Arguments go to ctest, except:
#   --pinned   run the tests as on a small, busy machine: on two cores (taskset -c 0,1), with a
#              busy process of its own on one of them (also VOOMI_TEST_PINNED=1)
set -euo pipefail
cd "$(dirname "$0")/.."

pinned="${VOOMI_TEST_PINNED:-0}"
args=()
for arg in "$@"; do
  if [[ "$arg" == "--pinned" ]]; then pinned=1; else args+=("$arg"); fi
done

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default

if [[ "$pinned" != "1" ]]; then
  exec ctest --preset default "${args[@]}"
fi

# The busy process also ends by itself once this script is gone, however it ended.
taskset -c 0 /bin/sh -c 'while kill -0 "$1" 2>/dev/null; do
  i=0; while [ "$i" -lt 50000 ]; do i=$((i + 1)); done
done' busy "$$" &
busy=$!
trap 'kill "$busy" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
taskset -c 0,1 ctest --preset default "${args[@]}"
