#!/usr/bin/env bash
# Builds the Debian package of the product (voomi_<version>_<arch>.deb) and prints its path:
#   scripts/package.sh            # then: sudo apt install ./build/default/package/voomi_*.deb
# The package is made by CPack from the default build folder; the product's service host is the
# CMake setting VOOMI_SERVICE_HOST, as for the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target voomi voomi-bridge voomi-desktop-files
(cd build/default && cpack -G DEB >/dev/null)
ls -1 "$PWD"/build/default/package/voomi_*.deb
