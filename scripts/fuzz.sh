#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 16, ASan + UBSan) and runs one of them on a scratch copy of its
# seed corpus:  scripts/fuzz.sh url|commands|window_state [libFuzzer options, e.g. -max_total_time=600]
#
# libstdc++ 12 offers std::expected to clang only when clang claims full C++20 concepts; clang 16
# implements what <expected> needs but reports the older value, so the preset sets it.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: scripts/fuzz.sh url|commands|window_state [libFuzzer options]}"
shift
bash scripts/setup.sh
if ! command -v clang++-16 >/dev/null || [ ! -d /usr/lib/llvm-16/lib/clang/16/lib/linux ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends clang-16 libclang-rt-16-dev
fi
cmake --preset fuzz
cmake --build --preset fuzz --target "${target}_fuzzer"
work="build/fuzz/corpus-${target}"
mkdir -p "$work"
cp -n "fuzz/${target}/corpus/"* "$work/" 2>/dev/null || true
exec "build/fuzz/fuzz/${target}/${target}_fuzzer" "$work" "$@"
