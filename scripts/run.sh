#!/usr/bin/env bash
# Sets everything up, builds, and runs the local variant of Voomi against the local stand-in
# service. Without a display it runs under a private X server and saves screenshots of what a
# user would see; their paths are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target voomi voomi-local
exec /usr/bin/python3 tools/demo/demo.py \
  --binary build/default/voomi-local \
  --cert-dir build/default/local-service \
  --port "$(sed -n 's/^VOOMI_LOCAL_SERVICE_PORT:STRING=//p' build/default/CMakeCache.txt)" \
  --out build/default/demo "$@"
